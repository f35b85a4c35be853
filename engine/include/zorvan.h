/* Zorvan engine: the C interface of libzorvan. */
#ifndef ZORVAN_H
#define ZORVAN_H

#include <stdint.h>

#if defined(ZV_BUILDING_LIBRARY)
#define ZV_API __attribute__((visibility("default")))
#else
#define ZV_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef enum ZV_Result {
    ZV_RESULT_SUCCESS = 0,
    ZV_RESULT_FAILURE = 1,
    ZV_RESULT_EXPRESSION_REJECTED = 5,
    ZV_RESULT_INVALID_ARGUMENT = 6,
    ZV_RESULT_NO_COOKED_GEOMETRY = 7,
    ZV_RESULT_INVALID_NODE = 210,
    ZV_RESULT_WAIT_TIMEOUT = 300,
    ZV_RESULT_INVALID_SESSION = 400
} ZV_Result;

/* Options of a cook request; zeroed reserved fields are carried and read by nothing. */
typedef struct ZV_CookOptions {
    uint8_t reserved0[16];
    uint8_t refineCurves; /* 1: part views convert curves to polylines */
    float refineDensity;  /* sampling density of that conversion, default 8 */
    int32_t maxFaceSize;  /* largest face of the part views; below 3 means no limit; default 3 */
    uint8_t reserved1;
    uint8_t reserved2;
    uint16_t reserved3;
} ZV_CookOptions;

typedef enum ZV_ConsoleMessageType {
    ZV_CONSOLEMSG_INFO = 0,
    ZV_CONSOLEMSG_WARNING = 1,
    ZV_CONSOLEMSG_ERROR = 2
} ZV_ConsoleMessageType;

/* One console message as copied out; textLength is the buffer size its text needs. */
typedef struct ZV_ConsoleMessage {
    int32_t id;
    ZV_ConsoleMessageType type;
    int32_t nodeId;
    double time;
    int32_t textLength;
} ZV_ConsoleMessage;

typedef enum ZV_StatusType {
    ZV_STATUSTYPE_CALL_RESULT = 0,
    ZV_STATUSTYPE_COOK_RESULT = 1,
    ZV_STATUSTYPE_COOK_STATE = 2
} ZV_StatusType;

typedef enum ZV_StatusVerbosity {
    ZV_STATUSVERBOSITY_ERRORS = 0,
    ZV_STATUSVERBOSITY_WARNINGS = 1,
    ZV_STATUSVERBOSITY_ALL = 2
} ZV_StatusVerbosity;

/* Timeline of a session: frames per second and the start and end in seconds. */
typedef struct ZV_TimelineOptions {
    double fps;
    double startTime;
    double endTime;
} ZV_TimelineOptions;

/* Node flags: display and render are set on nodes; the others are tested by child-list filters. */
typedef enum ZV_NodeFlags {
    ZV_NODEFLAGS_DISPLAY = 0x1,
    ZV_NODEFLAGS_RENDER = 0x2,
    ZV_NODEFLAGS_SET_GEOMETRY = 0x8,
    ZV_NODEFLAGS_NETWORK = 0x40,
    ZV_NODEFLAGS_OBJECT_NETWORK = 0x80,
    ZV_NODEFLAGS_CAMERA = 0x100,
    ZV_NODEFLAGS_LIGHT = 0x200,
    ZV_NODEFLAGS_ANY = 0x4000,
    ZV_NODEFLAGS_SUBNET_INPUT = 0x8000
} ZV_NodeFlags;

typedef int32_t ZV_NodeId;

/* Description of one node, written by zvGetNodeInfo (68 bytes). */
typedef struct ZV_NodeInfo {
    int32_t id;
    int32_t parentId;
    int32_t nameHandle;
    int32_t type;
    uint8_t isValid;
    uint8_t reserved0[3];
    int32_t cookCount;
    int32_t uniqueId;
    int32_t pathHandle;
    int32_t parmCount;
    int32_t intValueCount;
    int32_t floatValueCount;
    int32_t stringValueCount;
    int32_t choiceCount;
    int32_t childCount;
    int32_t inputCount;
    int32_t outputCount;
    int32_t reserved1;
} ZV_NodeInfo;

typedef enum ZV_PartType { ZV_PARTTYPE_MESH = 0, ZV_PARTTYPE_CURVE = 1 } ZV_PartType;

typedef enum ZV_CurveType {
    ZV_CURVETYPE_LINEAR = 0,
    ZV_CURVETYPE_NURBS = 1,
    ZV_CURVETYPE_BEZIER = 2
} ZV_CurveType;

/* One part of a node's cooked geometry (44 bytes). attributeCounts is in
   ZV_AttributeOwner order: vertex, point, primitive, detail. */
typedef struct ZV_PartInfo {
    int32_t id;
    int32_t nameHandle;
    int32_t type;
    int32_t faceCount;
    int32_t vertexCount;
    int32_t pointCount;
    int32_t attributeCounts[4];
    uint8_t hasGeoChanged;
    uint8_t reserved0[3];
} ZV_PartInfo;

/* The curves of a curve part (28 bytes). */
typedef struct ZV_CurveInfo {
    int32_t curveType;
    int32_t curveCount;
    int32_t vertexCount;
    int32_t knotCount;
    uint8_t isPeriodic;
    uint8_t isRational;
    uint8_t reserved0[2];
    int32_t order;
    uint8_t hasKnots;
    uint8_t isClosed;
    uint8_t reserved1[2];
} ZV_CurveInfo;

typedef enum ZV_AttributeOwner {
    ZV_ATTROWNER_VERTEX = 0,
    ZV_ATTROWNER_POINT = 1,
    ZV_ATTROWNER_PRIM = 2,
    ZV_ATTROWNER_DETAIL = 3
} ZV_AttributeOwner;

typedef enum ZV_StorageType {
    ZV_STORAGETYPE_INVALID = -1,
    ZV_STORAGETYPE_INT = 0,
    ZV_STORAGETYPE_INT64 = 1,
    ZV_STORAGETYPE_FLOAT = 2,
    ZV_STORAGETYPE_FLOAT64 = 3,
    ZV_STORAGETYPE_STRING = 4
} ZV_StorageType;

typedef enum ZV_AttributeTypeInfo {
    ZV_TYPEINFO_INVALID = -1,
    ZV_TYPEINFO_NONE = 0,
    ZV_TYPEINFO_POINT = 1,
    ZV_TYPEINFO_HPOINT = 2,
    ZV_TYPEINFO_VECTOR = 3,
    ZV_TYPEINFO_NORMAL = 4,
    ZV_TYPEINFO_COLOR = 5,
    ZV_TYPEINFO_QUATERNION = 6,
    ZV_TYPEINFO_MATRIX3 = 7,
    ZV_TYPEINFO_MATRIX = 8,
    ZV_TYPEINFO_ST = 9,
    ZV_TYPEINFO_HIDDEN = 10,
    ZV_TYPEINFO_BOX2 = 11,
    ZV_TYPEINFO_BOX = 12,
    ZV_TYPEINFO_TEXTURE = 13
} ZV_AttributeTypeInfo;

/* Summary of a node's cooked geometry (36 bytes). */
typedef struct ZV_GeoInfo {
    int32_t isInputNode;
    int32_t nameHandle;
    int32_t nodeId;
    uint8_t isValid;
    uint8_t reserved0;
    uint8_t isDisplayed;
    uint8_t hasGeoChanged;
    int32_t reserved1;
    int32_t pointGroupCount;
    int32_t primitiveGroupCount;
    int32_t edgeGroupCount;
    int32_t partCount;
} ZV_GeoInfo;

/* Box of the point positions (28 bytes); isValid 0 without points. */
typedef struct ZV_BoundingBox {
    uint8_t isValid;
    uint8_t reserved0[3];
    float min[3];
    float max[3];
} ZV_BoundingBox;

/* One attribute as seen from a part (40 bytes). */
typedef struct ZV_AttributeInfo {
    int32_t exists;
    int32_t owner;
    int32_t storage;
    int32_t ownerCopy;
    int32_t count;
    int32_t tupleSize;
    int64_t totalValueCount;
    int32_t typeInfo;
    int32_t reserved0;
} ZV_AttributeInfo;

typedef enum ZV_GroupType {
    ZV_GROUPTYPE_POINT = 0,
    ZV_GROUPTYPE_PRIM = 1,
    ZV_GROUPTYPE_EDGE = 2
} ZV_GroupType;

/* A decomposed transform; transformOrder 0..5 selects "trs", "tsr", "rts", "rst", "str", "srt". */
typedef struct ZV_Transform {
    float position[3];
    float rotationQuaternion[4]; /* x, y, z, w */
    float scale[3];
    float shear[3]; /* xy, xz, yz */
    int32_t transformOrder;
} ZV_Transform;

/* Kind of a parameter as the parameter calls report it and spare parameters are requested. */
typedef enum ZV_ParmType {
    ZV_PARMTYPE_INT = 0,
    ZV_PARMTYPE_MULTIPARMLIST = 1,
    ZV_PARMTYPE_TOGGLE = 2,
    ZV_PARMTYPE_BUTTON = 3,
    ZV_PARMTYPE_FLOAT = 4,
    ZV_PARMTYPE_COLOR = 5,
    ZV_PARMTYPE_STRING = 6,
    ZV_PARMTYPE_PATH_FILE = 7,
    ZV_PARMTYPE_PATH_FILE_GEO = 8,
    ZV_PARMTYPE_PATH_FILE_IMAGE = 9,
    ZV_PARMTYPE_FOLDERSET = 11,
    ZV_PARMTYPE_SWITCHER = 12,
    ZV_PARMTYPE_FOLDER = 13,
    ZV_PARMTYPE_LABEL = 14,
    ZV_PARMTYPE_SEPARATOR = 15,
    ZV_PARMTYPE_PATH_FILE_DIR = 16
} ZV_ParmType;

/* How a parameter is presented; the group and ramp values also give the kind of a spare folder or ramp. */
typedef enum ZV_PrmScriptType {
    ZV_PRM_SCRIPT_TYPE_INT = 0,
    ZV_PRM_SCRIPT_TYPE_FLOAT = 1,
    ZV_PRM_SCRIPT_TYPE_STRING = 3,
    ZV_PRM_SCRIPT_TYPE_FILE = 4,
    ZV_PRM_SCRIPT_TYPE_DIRECTORY = 5,
    ZV_PRM_SCRIPT_TYPE_IMAGE = 6,
    ZV_PRM_SCRIPT_TYPE_GEOMETRY = 7,
    ZV_PRM_SCRIPT_TYPE_TOGGLE = 8,
    ZV_PRM_SCRIPT_TYPE_BUTTON = 9,
    ZV_PRM_SCRIPT_TYPE_VECTOR2 = 10,
    ZV_PRM_SCRIPT_TYPE_VECTOR3 = 11,
    ZV_PRM_SCRIPT_TYPE_VECTOR4 = 12,
    ZV_PRM_SCRIPT_TYPE_INTVECTOR2 = 13,
    ZV_PRM_SCRIPT_TYPE_INTVECTOR3 = 14,
    ZV_PRM_SCRIPT_TYPE_INTVECTOR4 = 15,
    ZV_PRM_SCRIPT_TYPE_COLOR = 19,
    ZV_PRM_SCRIPT_TYPE_COLORALPHA = 20,
    ZV_PRM_SCRIPT_TYPE_SEPARATOR = 27,
    ZV_PRM_SCRIPT_TYPE_LABEL = 30,
    ZV_PRM_SCRIPT_TYPE_MENU = 32,
    ZV_PRM_SCRIPT_TYPE_RAMP_FLT = 33,
    ZV_PRM_SCRIPT_TYPE_RAMP_RGB = 34,
    ZV_PRM_SCRIPT_TYPE_GROUPSWITCHER = 1000,
    ZV_PRM_SCRIPT_TYPE_GROUPCOLLAPSIBLE = 1001,
    ZV_PRM_SCRIPT_TYPE_GROUPSIMPLE = 1002,
    ZV_PRM_SCRIPT_TYPE_GROUPTABS = 1003
} ZV_PrmScriptType;

/* One spare parameter to add to a node (168 bytes). The engine copies every
   text and array it points to; null texts count as empty, a null label as the name. */
typedef struct ZV_SpareParmTemplate {
    ZV_ParmType type;
    const char* name;
    const char* label;
    int32_t size;       /* components of numbers and strings, 1..4; 0 counts as 1 */
    double defaults[4]; /* numbers; a toggle or menu takes defaults[0] */
    const char* stringDefault0;
    const char* stringDefault1;
    const char* stringDefault2;
    const char* stringDefault3;
    uint8_t hasRange; /* 1: min and max apply to int and float parameters */
    double min;
    double max;
    uint8_t minIsStrict;           /* bit 0: values are clamped to min */
    uint8_t maxIsStrict;           /* bit 0: values are clamped to max */
    int32_t menuItemCount;         /* above 0 makes an int parameter a menu */
    const char* const* menuItems;  /* item tokens */
    const char* const* menuLabels; /* item labels, or null; a null entry shows the token */
    ZV_PrmScriptType folderType;   /* kind of a folder (GROUP...) or of a ramp (RAMP_...) */
    uint8_t joinNext;
    uint8_t labelNone;
    const char* disableWhen;
    const char* hideWhen;
} ZV_SpareParmTemplate;

/* Library and sessions. */
ZV_API ZV_Result zvGetVersion(int32_t* major, int32_t* minor, int32_t* patch);
ZV_API ZV_Result zvGetMemoryStats(uint64_t* allocatedBytes, uint64_t* liveBytes);
ZV_API ZV_Result zvCreateSession(int32_t* sessionId);
ZV_API ZV_Result zvCloseSession(uint32_t session);

/* Timeline and time. */
ZV_API ZV_Result zvGetTimelineOptions(uint32_t session, ZV_TimelineOptions* options);
ZV_API ZV_Result zvSetTimelineOptions(uint32_t session, const ZV_TimelineOptions* options);
ZV_API ZV_Result zvGetTime(uint32_t session, double* seconds);
ZV_API ZV_Result zvSetTime(uint32_t session, double seconds);

/* Nodes and connections. */
ZV_API ZV_Result zvCreateNode(uint32_t session, ZV_NodeId parent, const char* typeName, const char* nodeName,
                              uint8_t cook, ZV_NodeId* newId);
ZV_API ZV_Result zvDeleteNode(uint32_t session, ZV_NodeId node);
ZV_API ZV_Result zvRenameNode(uint32_t session, ZV_NodeId node, const char* newName);
ZV_API ZV_Result zvConnectNodeInput(uint32_t session, ZV_NodeId node, int32_t input, ZV_NodeId source,
                                    int32_t sourceOutput);
ZV_API ZV_Result zvDisconnectNodeInput(uint32_t session, ZV_NodeId node, int32_t input);
ZV_API ZV_Result zvSetNodeDisplay(uint32_t session, ZV_NodeId node, uint8_t on);

/* Cooking. */
ZV_API ZV_Result zvIsNodeDirty(uint32_t session, ZV_NodeId node, uint8_t* dirty);
ZV_API ZV_CookOptions zvCookOptions_Create(void);
ZV_API ZV_Result zvCookNode(uint32_t session, ZV_NodeId node, const ZV_CookOptions* options);
ZV_API ZV_Result zvGetCookState(uint32_t session, ZV_NodeId node, int32_t* state);
ZV_API ZV_Result zvWaitCook(uint32_t session, ZV_NodeId node, int64_t timeoutMs);

/* Status and console. */
ZV_API ZV_Result zvGetStatus(uint32_t session, ZV_StatusType type, int32_t* value);
ZV_API ZV_Result zvGetStatusStringBufLength(uint32_t session, ZV_StatusType type,
                                            ZV_StatusVerbosity verbosity, int32_t* length);
ZV_API ZV_Result zvGetStatusString(uint32_t session, ZV_StatusType type, char* buffer, int32_t bufferSize);
ZV_API ZV_Result zvComposeNodeCookResult(uint32_t session, ZV_NodeId node, ZV_StatusVerbosity verbosity,
                                         int32_t* length);
ZV_API ZV_Result zvGetComposedNodeCookResult(uint32_t session, char* buffer, int32_t bufferSize);
ZV_API ZV_Result zvGetConsoleMessageCount(uint32_t session, int32_t afterId, int32_t* count);
ZV_API ZV_Result zvGetConsoleMessages(uint32_t session, int32_t afterId, ZV_ConsoleMessage* messages,
                                      int32_t start, int32_t count);
ZV_API ZV_Result zvGetConsoleMessageText(uint32_t session, int32_t messageId, char* buffer,
                                         int32_t bufferSize);
ZV_API ZV_Result zvClearConsole(uint32_t session);

/* String handles. */
ZV_API ZV_Result zvGetStringBufLength(uint32_t session, int32_t handle, int32_t* length);
ZV_API ZV_Result zvGetString(uint32_t session, int32_t handle, char* buffer, int32_t bufferSize);

/* Node information. */
ZV_API ZV_Result zvGetNodePath(uint32_t session, ZV_NodeId node, ZV_NodeId relativeTo, int32_t* handle);
ZV_API ZV_Result zvGetNodeInputName(uint32_t session, ZV_NodeId node, int32_t input, int32_t* handle);
ZV_API ZV_Result zvGetNodeOutputName(uint32_t session, ZV_NodeId node, int32_t output, int32_t* handle);
ZV_API ZV_Result zvGetNodeInfo(uint32_t session, ZV_NodeId node, ZV_NodeInfo* info);
ZV_API ZV_Result zvIsNodeValid(uint32_t session, ZV_NodeId node, int32_t uniqueId, uint8_t* valid);
ZV_API ZV_Result zvComposeChildNodeList(uint32_t session, ZV_NodeId parent, int32_t typeMask,
                                        int32_t flagMask, uint8_t recursive, int32_t* count);
ZV_API ZV_Result zvGetComposedChildNodeList(uint32_t session, ZV_NodeId parent, ZV_NodeId* ids,
                                            int32_t count);

/* Graph documents. */
ZV_API ZV_Result zvSaveGraph(uint32_t session, const char* path);
ZV_API ZV_Result zvLoadGraph(uint32_t session, const char* path, uint8_t cook);
ZV_API ZV_Result zvLoadGraphString(uint32_t session, const char* text, uint8_t cook);
ZV_API ZV_Result zvGetGraphStringBufLength(uint32_t session, int32_t* length);
ZV_API ZV_Result zvGetGraphString(uint32_t session, char* buffer, int32_t bufferSize);

/* Cooked geometry: summaries and attributes. */
ZV_API ZV_Result zvGetGeoInfo(uint32_t session, ZV_NodeId node, ZV_GeoInfo* info);
ZV_API ZV_Result zvGetDisplayGeoInfo(uint32_t session, ZV_NodeId node, ZV_GeoInfo* info);
ZV_API ZV_Result zvGetPartInfo(uint32_t session, ZV_NodeId node, int32_t part, ZV_PartInfo* info);
ZV_API ZV_Result zvGetDetailBoundingBox(uint32_t session, ZV_NodeId node, ZV_BoundingBox* box);
ZV_API ZV_Result zvGetAttributeInfo(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                    int32_t owner, ZV_AttributeInfo* info);
ZV_API ZV_Result zvGetAttributeFloatData(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                         ZV_AttributeInfo* info, int32_t stride, float* data, int32_t start,
                                         int32_t length);
ZV_API ZV_Result zvGetAttributeFloat64Data(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                           ZV_AttributeInfo* info, int32_t stride, double* data,
                                           int32_t start, int32_t length);
ZV_API ZV_Result zvGetAttributeIntData(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                       ZV_AttributeInfo* info, int32_t stride, int32_t* data, int32_t start,
                                       int32_t length);
ZV_API ZV_Result zvGetAttributeInt64Data(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                         ZV_AttributeInfo* info, int32_t stride, int64_t* data, int32_t start,
                                         int32_t length);
ZV_API ZV_Result zvGetAttributeStringData(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                          ZV_AttributeInfo* info, int32_t* handles, int32_t start,
                                          int32_t length);
ZV_API ZV_Result zvGetAttributeNames(uint32_t session, ZV_NodeId node, int32_t part, int32_t owner,
                                     int32_t* handles, int32_t count);

/* Cooked geometry: topology, curves and groups. */
ZV_API ZV_Result zvGetVertexList(uint32_t session, ZV_NodeId node, int32_t part, int32_t* out, int32_t start,
                                 int32_t length);
ZV_API ZV_Result zvGetFaceCounts(uint32_t session, ZV_NodeId node, int32_t part, int32_t* out, int32_t start,
                                 int32_t length);
ZV_API ZV_Result zvGetCurveCounts(uint32_t session, ZV_NodeId node, int32_t part, int32_t* out, int32_t start,
                                  int32_t length);
ZV_API ZV_Result zvGetCurveInfo(uint32_t session, ZV_NodeId node, int32_t part, ZV_CurveInfo* info);
ZV_API ZV_Result zvGetCurveOrders(uint32_t session, ZV_NodeId node, int32_t part, int32_t* out, int32_t start,
                                  int32_t length);
ZV_API ZV_Result zvGetCurveKnots(uint32_t session, ZV_NodeId node, int32_t part, float* out, int32_t start,
                                 int32_t length);
ZV_API ZV_Result zvGetGroupNames(uint32_t session, ZV_NodeId node, int32_t groupType, int32_t* handles,
                                 int32_t count);
ZV_API ZV_Result zvGetGroupMembership(uint32_t session, ZV_NodeId node, int32_t part, int32_t groupType,
                                      const char* name, uint8_t* allEqual, int32_t* membership, int32_t start,
                                      int32_t length);
ZV_API ZV_Result zvGetEdgeCountOfEdgeGroup(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                           int32_t* count);

/* Object transforms; matrices are 16 floats acting on row vectors. */
ZV_API ZV_Result zvGetObjectTransform(uint32_t session, ZV_NodeId node, ZV_NodeId relativeTo,
                                      int32_t transformOrder, ZV_Transform* transform);
ZV_API ZV_Result zvConvertTransformQuatToMatrix(uint32_t session, const ZV_Transform* transform,
                                                float* matrix);
ZV_API ZV_Result zvConvertMatrixToQuat(uint32_t session, const float* matrix, int32_t transformOrder,
                                       ZV_Transform* transform);

#ifdef __cplusplus
}
#endif

#endif
