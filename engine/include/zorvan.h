/* Zorvan engine: the C interface of libzorvan.

   Sessions. A session holds one node network under the root "/obj" (node id 0; in lookups by id, any id of 0
   or less names the root) and cooks it on a worker thread of its own. zvCreateSession and zvCloseSession must
   not overlap any other call of the library; calls on open sessions may come from several threads.

   Results. Every call returns a ZV_Result; below they are named without the ZV_RESULT_ prefix. Checks that
   need no session come first (so INVALID_ARGUMENT wins over INVALID_SESSION), then the session, the node and
   the operation. A call that takes a session id and fails inside the engine returns FAILURE, with "Out of
   memory." or "Call failed." as the session's call-result message (ZV_STATUSTYPE_CALL_RESULT).

   Waiting. The cook worker holds the session's API mutex for a whole cook job. A call that "waits for a
   running cook" takes that mutex for its run and so blocks while a cook runs; the others do not, so a cook
   can be requested, polled and waited for while another runs. A call that does not wait must not run while
   another host thread changes or deletes the same node.

   Ownership. The caller owns every buffer, array and record it passes; the engine copies into them and keeps
   no pointer. Texts and lists come in two steps: a first call reports the length (including the NUL) or the
   count, a second copies into the caller's buffer. String handles are ids in the session's string table, read
   with zvGetStringBufLength and zvGetString. A handle issued for a node (name, path, label) stays valid until
   the same node and purpose are issued again, the node is deleted or the session closes; a handle held by
   cooked geometry (attribute and group names, string values) stays valid while that geometry exists. */
#ifndef ZORVAN_H
#define ZORVAN_H

#include <stddef.h>
#include <stdint.h>

#if defined(ZV_BUILDING_LIBRARY)
#define ZV_API __attribute__((visibility("default")))
#else
#define ZV_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result of every call. FAILURE: refused or failed, with the reason as the call-result message where the
   engine has one. EXPRESSION_REJECTED: an expression text was refused. INVALID_ARGUMENT: a null pointer, a
   value or index out of range, a buffer too small or a request refused for its content. NO_COOKED_GEOMETRY:
   the node is not a geometry operator. INVALID_NODE: no such node, or one the call cannot act on.
   WAIT_TIMEOUT: zvWaitCook ran out of time. */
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

/* Options of a cook request, copied into the job; zvCookOptions_Create gives the defaults. The part views of
   the node's cooked geometry follow the options of its last cook. Reserved fields are read by nothing. */
typedef struct ZV_CookOptions {
    uint8_t reserved0[16];
    uint8_t refineCurves; /* 1: part views convert curves to polylines */
    float refineDensity;  /* sampling density of that conversion, default 8 */
    int32_t maxFaceSize;  /* largest face of the part views; below 3 means no limit; default 3 */
    uint8_t reserved1;
    uint8_t reserved2;
    uint16_t reserved3;
} ZV_CookOptions;

/* Console messages: INFO for print output of a cook, WARNING and ERROR for a node's cook messages. */
typedef enum ZV_ConsoleMessageType {
    ZV_CONSOLEMSG_INFO = 0,
    ZV_CONSOLEMSG_WARNING = 1,
    ZV_CONSOLEMSG_ERROR = 2
} ZV_ConsoleMessageType;

/* One console message as copied out. Ids start at 1 and grow; the console keeps the newest 10000 messages
   (and at most 4 MiB of text). time is the session time at which the node cooked; textLength is the buffer
   size, NUL included, that zvGetConsoleMessageText needs for the text. */
typedef struct ZV_ConsoleMessage {
    int32_t id;
    ZV_ConsoleMessageType type;
    int32_t nodeId;
    double time;
    int32_t textLength;
} ZV_ConsoleMessage;

/* What zvGetStatus and the status texts report. CALL_RESULT: value 0; text the last call-result message,
   "Last API call succeeded" when none was set. COOK_RESULT: 0 or 1 when the last finished cook job succeeded
   or failed; "Last cook succeeded" or "Last cook failed". COOK_STATE: 4 while a job waits or runs ("Cooking
   (queued: n, active: m)"), else 2 after a failed job ("Ready with cook errors"), else 0 ("Ready"). */
typedef enum ZV_StatusType {
    ZV_STATUSTYPE_CALL_RESULT = 0,
    ZV_STATUSTYPE_COOK_RESULT = 1,
    ZV_STATUSTYPE_COOK_STATE = 2
} ZV_StatusType;

/* Which node messages a composed cook result keeps: ERRORS only errors, WARNINGS and ALL both. */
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

/* Node flags: display and render are set on nodes; the others are tested by child-list filters, where a node
   passes when it has every requested flag. ANY never restricts; SUBNET_INPUT (alone or with ANY) lists only
   the inner input nodes of subnets, which every other filter leaves out. OBJECT_NETWORK: an object network
   directly under "/obj"; SET_GEOMETRY: a geometry operator whose geometry a host set. */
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

/* Node ids come from a per-session counter and are never reused. */
typedef int32_t ZV_NodeId;

/* Description of one node, written by zvGetNodeInfo (68 bytes). parentId is -1 for the root; type is 1 for an
   object, 2 for a geometry operator; isValid is always 1; uniqueId repeats id for zvIsNodeValid. The value
   counts sum the components of the int-, float- and string-valued parameters, choiceCount the menu items;
   childCount leaves the inner inputs of a subnet out. */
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

/* A mesh part holds the closed polygons and uses the geometry's points as they are; a curve part gives every
   vertex a point of its own. */
typedef enum ZV_PartType { ZV_PARTTYPE_MESH = 0, ZV_PARTTYPE_CURVE = 1 } ZV_PartType;

typedef enum ZV_CurveType {
    ZV_CURVETYPE_LINEAR = 0,
    ZV_CURVETYPE_NURBS = 1,
    ZV_CURVETYPE_BEZIER = 2
} ZV_CurveType;

/* One part of a node's cooked geometry (44 bytes). faceCount counts faces of a mesh part, curves of a curve
   part. attributeCounts, in ZV_AttributeOwner order (vertex, point, primitive, detail), is that of the whole
   geometry and the same for every part. nameHandle is always 0. hasGeoChanged: the node's last cook changed
   its geometry or the part-view options. */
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

/* The curves of a curve part (28 bytes). order is the common order of its curves, 0 when they differ
   (zvGetCurveOrders then gives each); knotCount sums the knots of all curves; hasKnots is 0 for linear
   curves; isPeriodic and isClosed are both set for closed NURBS and Bezier curves. */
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

/* The elements an attribute belongs to. */
typedef enum ZV_AttributeOwner {
    ZV_ATTROWNER_VERTEX = 0,
    ZV_ATTROWNER_POINT = 1,
    ZV_ATTROWNER_PRIM = 2,
    ZV_ATTROWNER_DETAIL = 3
} ZV_AttributeOwner;

/* Storage of an attribute's values; INVALID for no attribute. STRING values are string handles. */
typedef enum ZV_StorageType {
    ZV_STORAGETYPE_INVALID = -1,
    ZV_STORAGETYPE_INT = 0,
    ZV_STORAGETYPE_INT64 = 1,
    ZV_STORAGETYPE_FLOAT = 2,
    ZV_STORAGETYPE_FLOAT64 = 3,
    ZV_STORAGETYPE_STRING = 4
} ZV_StorageType;

/* How an attribute's numbers are meant, stored with the attribute; INVALID for no attribute. */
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

/* Summary of a node's cooked geometry (36 bytes). isInputNode: the node is an input node whose geometry the
   host sets. nameHandle is always 0, isValid always 1. Group counts leave internal groups out; partCount is
   the number of parts zvGetPartInfo describes. */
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

/* Box of the point positions (28 bytes); isValid 0, with zeros, without points or with a NaN. */
typedef struct ZV_BoundingBox {
    uint8_t isValid;
    uint8_t reserved0[3];
    float min[3];
    float max[3];
} ZV_BoundingBox;

/* One attribute as seen from a part (40 bytes). owner (a ZV_AttributeOwner) is set by the caller before an
   attribute-data call, which rewrites the record on success; ownerCopy repeats it. count is the number of the
   part's elements of that owner (1 for detail), totalValueCount is count * tupleSize. */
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

/* Point groups are read per part point, primitive groups per part face or curve, edge groups as pairs of part
   points. */
typedef enum ZV_GroupType {
    ZV_GROUPTYPE_POINT = 0,
    ZV_GROUPTYPE_PRIM = 1,
    ZV_GROUPTYPE_EDGE = 2
} ZV_GroupType;

/* How the image planes of a maps baker node are described and encoded (32 bytes). formatNameHandle: string
   handle of the suggested file format, "PNG" when every plane suits 8 bits, else "OpenEXR". dataFormat: one
   channel in RAW and PNG output, 0 unsigned 8-bit, 1 unsigned 16-bit, 4 32-bit float. interleaved: RAW output
   pixel after pixel when non-zero, else channel after channel. packing: the channels written, 0 red; 1 red,
   1.0; 2 red, green, blue; 3 blue, green, red; 4 red, green, blue, 1.0; 5 1.0, blue, green, red. reserved is
   written as 1.0 and not read. */
typedef struct ZV_ImageInfo {
    int32_t formatNameHandle;
    int32_t width;
    int32_t height;
    int32_t dataFormat;
    uint8_t interleaved;
    int32_t packing;
    double reserved;
} ZV_ImageInfo;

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

/* One spare parameter to add to a node (168 bytes). The engine copies every text and array it points to; null
   texts count as empty, a null label as the name. */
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

/* Writes the engine's version numbers to each pointer that is not null. Returns SUCCESS. Needs no session and
   does not wait. */
ZV_API ZV_Result zvGetVersion(int32_t* major, int32_t* minor, int32_t* patch);

/* Writes, to each pointer that is not null, the bytes the engine ever allocated (a reused cached block counts
   again) and the bytes it holds now; the two are read without a lock. Returns SUCCESS. Needs no session and
   does not wait. */
ZV_API ZV_Result zvGetMemoryStats(uint64_t* allocatedBytes, uint64_t* liveBytes);

/* Opens a session (worker thread and root "/obj") and writes its id: the first free id, so ids of closed
   sessions are reused; prints "Create Zorvan Session " and the id. Returns SUCCESS; FAILURE for a null
   pointer or when the session cannot be made (nothing is created). Must not overlap any other call. */
ZV_API ZV_Result zvCreateSession(int32_t* sessionId);

/* Stops the session's worker (waiting for a running job, dropping queued ones), deletes the session with its
   nodes, strings and handles, prints "Close Zorvan Session " and the id, and frees cached memory. Returns
   SUCCESS; INVALID_SESSION when the id names no open session. Must not overlap any other call. */
ZV_API ZV_Result zvCloseSession(uint32_t session);

/* Timeline and time. */

/* Copies the session's timeline (60 fps from 0 to 4 seconds in a new session) into options. Returns SUCCESS;
   FAILURE for a null options; INVALID_SESSION. Does not wait for a running cook. */
ZV_API ZV_Result zvGetTimelineOptions(uint32_t session, ZV_TimelineOptions* options);

/* Replaces the session's timeline with a copy of options, in any order of start and end; an fps that is not
   positive leaves time conversions at the last positive rate. Returns SUCCESS; INVALID_ARGUMENT for a value
   that is not finite; FAILURE for a null options; INVALID_SESSION. Waits for a running cook. */
ZV_API ZV_Result zvSetTimelineOptions(uint32_t session, const ZV_TimelineOptions* options);

/* Writes the session's current time in seconds. Returns SUCCESS; INVALID_ARGUMENT for a null pointer;
   INVALID_SESSION. Does not wait for a running cook. */
ZV_API ZV_Result zvGetTime(uint32_t session, double* seconds);

/* Sets the session's current time in seconds; animated parameters follow it. Returns SUCCESS;
   INVALID_ARGUMENT for a time that is not finite; INVALID_SESSION. Waits for a running cook. */
ZV_API ZV_Result zvSetTime(uint32_t session, double seconds);

/* Nodes and connections. */

/* Creates a node of typeName under parent (0 or less: "/obj", which takes object types; a network takes
   geometry operators) and writes its id. A null or empty nodeName gives the type name and "1"; a taken name
   is numbered to be unique. cook set queues a cook. Returns SUCCESS; INVALID_ARGUMENT for an unknown type or
   an invalid name; INVALID_NODE for a null newId, a missing parent or one that cannot hold that type;
   INVALID_SESSION. Waits for a running cook. */
ZV_API ZV_Result zvCreateNode(uint32_t session, ZV_NodeId parent, const char* typeName, const char* nodeName,
                              uint8_t cook, ZV_NodeId* newId);

/* Deletes the node with everything inside it and drops their queued cooks; handles issued for them go.
   Returns SUCCESS; INVALID_NODE for the root, a subnet's inner input or no such node; INVALID_SESSION. Waits
   for a running cook. */
ZV_API ZV_Result zvDeleteNode(uint32_t session, ZV_NodeId node);

/* Renames the node and rewrites the paths that refer to it in expressions and path parameters. Names use
   ASCII letters, digits, '-', '.' and '_' and are not "." or "..". Returns SUCCESS (also for the same name);
   INVALID_ARGUMENT for a null, empty or invalid name; INVALID_NODE for no such node; FAILURE for the root, a
   subnet's inner input or a name a sibling has; INVALID_SESSION. Waits for a running cook. */
ZV_API ZV_Result zvRenameNode(uint32_t session, ZV_NodeId node, const char* newName);

/* Connects output sourceOutput of source to input `input` of node, replacing what the input had. On input 0
   of an object (its parent) an object whose "keeppos" is on keeps its world position. Returns SUCCESS;
   INVALID_ARGUMENT for a negative argument; FAILURE when refused (a missing node; a source that is the node
   itself, in another network or downstream of it; an index beyond the inputs or outputs); INVALID_SESSION.
   Waits for a running cook. */
ZV_API ZV_Result zvConnectNodeInput(uint32_t session, ZV_NodeId node, int32_t input, ZV_NodeId source,
                                    int32_t sourceOutput);

/* Cuts input `input` of node; on input 0 of an object "keeppos" keeps its world position. Returns SUCCESS;
   INVALID_ARGUMENT for a negative argument; INVALID_NODE when nothing was disconnected (no such node or
   input, or no connection); INVALID_SESSION. Waits for a running cook. */
ZV_API ZV_Result zvDisconnectNodeInput(uint32_t session, ZV_NodeId node, int32_t input);

/* Sets or clears an object's display flag. For a geometry operator, on makes it the displayed node of its
   network and off is ignored (a network always displays one). Returns SUCCESS; INVALID_NODE for the root, a
   subnet's inner input or no such node; INVALID_SESSION. Waits for a running cook. */
ZV_API ZV_Result zvSetNodeDisplay(uint32_t session, ZV_NodeId node, uint8_t on);

/* Cooking. */

/* Writes the node's dirty flag: 1 when a change to the node or upstream of it is not cooked yet, else 0.
   Returns SUCCESS; INVALID_ARGUMENT for a null pointer; INVALID_NODE; INVALID_SESSION. Does not wait for a
   running cook. */
ZV_API ZV_Result zvIsNodeDirty(uint32_t session, ZV_NodeId node, uint8_t* dirty);

/* Returns cook options with their defaults: every byte zero except refineDensity 8 and maxFaceSize 3. A cook
   request without options uses the same. Needs no session and does not wait. */
ZV_API ZV_CookOptions zvCookOptions_Create(void);

/* Queues a cook of the node (after what it depends on) with a copy of options, or the defaults for null,
   replacing a job of the node still queued, and returns at once. A failed cook shows later as cook state 4,
   in the status and in the console. Returns SUCCESS; INVALID_NODE for a negative id, no such node or a job
   the closing session refuses; INVALID_SESSION. Does not wait for a running cook. */
ZV_API ZV_Result zvCookNode(uint32_t session, ZV_NodeId node, const ZV_CookOptions* options);

/* Writes the node's cook state: 0 never requested, 1 queued, 2 cooking, 3 done, 4 failed, -1 no such node.
   Returns SUCCESS (also for no node); INVALID_ARGUMENT for a null pointer; INVALID_SESSION. Does not wait for
   a running cook. */
ZV_API ZV_Result zvGetCookState(uint32_t session, ZV_NodeId node, int32_t* state);

/* Blocks until the node has left the queued and cooking states or is deleted, or until timeoutMs passes
   (negative: no limit; 0: tests once). Returns SUCCESS; WAIT_TIMEOUT when time ran out; INVALID_NODE for no
   such node; INVALID_SESSION. Takes no API mutex, so it can wait while cooks run. */
ZV_API ZV_Result zvWaitCook(uint32_t session, ZV_NodeId node, int64_t timeoutMs);

/* Status and console. */

/* Writes the status value of a type (see ZV_StatusType). Returns SUCCESS; INVALID_ARGUMENT for a type outside
   0..2 or a null pointer; INVALID_SESSION. Does not wait for a running cook. */
ZV_API ZV_Result zvGetStatus(uint32_t session, ZV_StatusType type, int32_t* value);

/* Composes the status text of a type (see ZV_StatusType), keeps it in the session until the next call for
   that type, and writes its length plus one. Returns SUCCESS; INVALID_ARGUMENT for a type or verbosity
   outside 0..2 or a null pointer; INVALID_SESSION. Does not wait for a running cook. */
ZV_API ZV_Result zvGetStatusStringBufLength(uint32_t session, ZV_StatusType type,
                                            ZV_StatusVerbosity verbosity, int32_t* length);

/* Copies the text kept by zvGetStatusStringBufLength for the type, with its NUL, only whole. Returns SUCCESS;
   INVALID_ARGUMENT for a type outside 0..2, a null buffer, a size of 0 or less or a buffer shorter than the
   length; INVALID_SESSION. Does not wait for a running cook. */
ZV_API ZV_Result zvGetStatusString(uint32_t session, ZV_StatusType type, char* buffer, int32_t bufferSize);

/* Composes the node's messages from its last cook, one line each ("Error: " or "Warning: " and the text,
   lines joined by line feeds), keeps the text (one per session) and writes its length plus one. Returns
   SUCCESS; INVALID_ARGUMENT for a verbosity outside 0..2 or a null pointer; INVALID_NODE; INVALID_SESSION.
   Does not wait for a running cook. */
ZV_API ZV_Result zvComposeNodeCookResult(uint32_t session, ZV_NodeId node, ZV_StatusVerbosity verbosity,
                                         int32_t* length);

/* Copies the text composed last by zvComposeNodeCookResult, cut to the buffer and always NUL-terminated.
   Returns SUCCESS; INVALID_ARGUMENT for a null buffer or a size of 0 or less; INVALID_SESSION. Does not wait
   for a running cook. */
ZV_API ZV_Result zvGetComposedNodeCookResult(uint32_t session, char* buffer, int32_t bufferSize);

/* Writes the number of held console messages whose id is above afterId (0 counts all). Returns SUCCESS;
   INVALID_ARGUMENT for a null pointer; INVALID_SESSION. Does not wait for a running cook. */
ZV_API ZV_Result zvGetConsoleMessageCount(uint32_t session, int32_t afterId, int32_t* count);

/* Copies count records of the messages after afterId, from position start among them, into messages. Returns
   SUCCESS; INVALID_ARGUMENT for a negative start or count, a null array with a count above 0, or a window
   beyond the held messages; INVALID_SESSION. Does not wait for a running cook. */
ZV_API ZV_Result zvGetConsoleMessages(uint32_t session, int32_t afterId, ZV_ConsoleMessage* messages,
                                      int32_t start, int32_t count);

/* Copies the text of the message with that id, cut to the buffer and always NUL-terminated. Returns SUCCESS;
   INVALID_ARGUMENT for a null buffer, a size of 0 or less or a message no longer held; INVALID_SESSION. Does
   not wait for a running cook. */
ZV_API ZV_Result zvGetConsoleMessageText(uint32_t session, int32_t messageId, char* buffer,
                                         int32_t bufferSize);

/* Drops every held console message; ids go on from where they were. Returns SUCCESS; INVALID_SESSION. Does
   not wait for a running cook. */
ZV_API ZV_Result zvClearConsole(uint32_t session);

/* String handles. */

/* Writes the length plus one of the text behind a string handle. Returns SUCCESS; INVALID_ARGUMENT for a null
   pointer or a handle that names no string (for one, a handle replaced since); INVALID_SESSION. Does not wait
   for a running cook. */
ZV_API ZV_Result zvGetStringBufLength(uint32_t session, int32_t handle, int32_t* length);

/* Copies the text behind a string handle with its NUL, only whole. Returns SUCCESS; INVALID_ARGUMENT for a
   null buffer, a size of 0 or less, a buffer shorter than the length or a handle that names no string;
   INVALID_SESSION. Does not wait for a running cook. */
ZV_API ZV_Result zvGetString(uint32_t session, int32_t handle, char* buffer, int32_t bufferSize);

/* Node information. */

/* Writes a handle of the node's path: absolute for a negative relativeTo, else relative to that node. The
   handle lasts until the next zvGetNodePath for the same node id. Returns SUCCESS; INVALID_ARGUMENT for a
   null pointer; INVALID_NODE when either node does not exist; INVALID_SESSION. Does not wait for a running
   cook. */
ZV_API ZV_Result zvGetNodePath(uint32_t session, ZV_NodeId node, ZV_NodeId relativeTo, int32_t* handle);

/* Writes a handle of an input's label: the operator's, or "Input " and the index plus one. It lasts until the
   same input's label is issued again. Returns SUCCESS; INVALID_ARGUMENT for a null pointer or an index
   outside the node's inputs; INVALID_NODE; INVALID_SESSION. Does not wait for a running cook. */
ZV_API ZV_Result zvGetNodeInputName(uint32_t session, ZV_NodeId node, int32_t input, int32_t* handle);

/* Writes a handle of an output's label: the operator's, or "Output " and the index plus one. It lasts until
   the same output's label is issued again. Returns SUCCESS; INVALID_ARGUMENT for a null pointer or an index
   outside the node's outputs; INVALID_NODE; INVALID_SESSION. Does not wait for a running cook. */
ZV_API ZV_Result zvGetNodeOutputName(uint32_t session, ZV_NodeId node, int32_t output, int32_t* handle);

/* Fills info for the node (0 or less: the root, with the id as passed). The name and path handles last until
   the next zvGetNodeInfo for the same node id. Returns SUCCESS; INVALID_ARGUMENT for a null pointer;
   INVALID_NODE; INVALID_SESSION. Does not wait for a running cook. */
ZV_API ZV_Result zvGetNodeInfo(uint32_t session, ZV_NodeId node, ZV_NodeInfo* info);

/* Writes 1 when node equals uniqueId, is 0 or more and names a node, else 0 (written first, also when the
   session is unknown). Returns SUCCESS; INVALID_ARGUMENT for a null pointer (nothing written);
   INVALID_SESSION. Does not wait for a running cook. */
ZV_API ZV_Result zvIsNodeValid(uint32_t session, ZV_NodeId node, int32_t uniqueId, uint8_t* valid);

/* Lists the children of parent (0 or less: the root; recursive: all descendants) in ascending id order,
   filtered by typeMask (0 or -1 any; else bits of ZV_NodeInfo.type) and flagMask (see ZV_NodeFlags; 0 or -1
   any), keeps the list in the session in place of the last one and writes its count. Returns SUCCESS;
   INVALID_ARGUMENT for a null pointer; INVALID_NODE for a missing parent; INVALID_SESSION. Does not wait for
   a running cook. */
ZV_API ZV_Result zvComposeChildNodeList(uint32_t session, ZV_NodeId parent, int32_t typeMask,
                                        int32_t flagMask, uint8_t recursive, int32_t* count);

/* Copies the first min(count, listed) ids of the list composed last in the session; parent is not read.
   Returns SUCCESS; INVALID_ARGUMENT for a negative count or a null array with a count other than 0;
   INVALID_SESSION. Does not wait for a running cook. */
ZV_API ZV_Result zvGetComposedChildNodeList(uint32_t session, ZV_NodeId parent, ZV_NodeId* ids,
                                            int32_t count);

/* Graph documents. */

/* Writes the session's graph document to path through a new file beside it that then replaces it, so a failed
   save leaves an earlier file as it was. Returns SUCCESS; FAILURE when the file cannot be written, or with
   "Graph document too large." as call-result message when the document would be longer than a load takes
   (4294967295 bytes; no file is written); INVALID_ARGUMENT for a null or empty path; INVALID_SESSION. Waits
   for a running cook. */
ZV_API ZV_Result zvSaveGraph(uint32_t session, const char* path);

/* Replaces the network below "/obj" with the nodes of the graph document in the file and restores its
   timeline and time; cook set queues a cook of every node made. Returns SUCCESS, with "Graph loaded" (or
   "Graph loaded with warnings: " and the warnings) as call-result message; FAILURE when the file cannot be
   opened (nothing changes) or the document is refused (its reason the call-result message, the session
   unchanged); INVALID_ARGUMENT for a null or empty path; INVALID_SESSION. Waits for a running cook. */
ZV_API ZV_Result zvLoadGraph(uint32_t session, const char* path, uint8_t cook);

/* zvLoadGraph with the document given as a NUL-terminated text, which is only read during the call. Returns
   SUCCESS; FAILURE when the document is refused (reason as call-result message, session unchanged);
   INVALID_ARGUMENT for a null text; INVALID_SESSION. Waits for a running cook. */
ZV_API ZV_Result zvLoadGraphString(uint32_t session, const char* text, uint8_t cook);

/* Composes the session's graph document, keeps it in the session until the next call, and writes its length
   plus one. Returns SUCCESS; FAILURE, with "Graph document too large." as call-result message and an empty
   kept text, when it would exceed a 32-bit length (found while it is composed, before the whole text is
   made); INVALID_ARGUMENT for a null pointer; INVALID_SESSION. Waits for a running cook. */
ZV_API ZV_Result zvGetGraphStringBufLength(uint32_t session, int32_t* length);

/* Copies the document kept by zvGetGraphStringBufLength, with its NUL, only whole. Returns SUCCESS;
   INVALID_ARGUMENT for a null buffer, a size of 0 or less or a buffer shorter than the length;
   INVALID_SESSION. Waits for a running cook. */
ZV_API ZV_Result zvGetGraphString(uint32_t session, char* buffer, int32_t bufferSize);

/* Asset documents.

   An asset holds one geometry subnet and every node inside it, with paths relative to the subnet's network
   and the ch() references that point into the subnet made relative to the node that holds them. Connections
   from outside the subnet are left out. */

/* Writes the asset of geometry subnet `subnet` to path through a new file beside it that then replaces it, so
   a failed save leaves an earlier file as it was. Returns SUCCESS; FAILURE when the file cannot be written,
   or with "Asset document too large." as call-result message when the asset would be longer than a load
   takes (no file is written); INVALID_ARGUMENT for a null or empty path, or for a node that is not a geometry
   subnet ("Only a SOP subnet can be saved as an asset." as call-result message; no file is written);
   INVALID_NODE; INVALID_SESSION. Waits for a running cook. */
ZV_API ZV_Result zvSaveAsset(uint32_t session, ZV_NodeId subnet, const char* path);

/* Creates the subnet of the asset in the file, with everything inside it, in network `parent` (under a free
   name when its own is taken) and writes its id to newId when newId is not null; cook set queues a cook of
   the subnet alone. Returns SUCCESS, with "Asset loaded" (or "Asset loaded with warnings: " and the
   warnings) as call-result message; FAILURE when the file cannot be opened (no message) or the document is
   refused (its reason the call-result message, nothing created); the code of the first failed creation
   (INVALID_NODE for the root, for example), or FAILURE, with "Cannot create the asset subnet in this
   network." when the subnet cannot be made; INVALID_ARGUMENT for a null or empty path; INVALID_SESSION.
   Waits for a running cook. */
ZV_API ZV_Result zvLoadAsset(uint32_t session, ZV_NodeId parent, const char* path, uint8_t cook,
                             ZV_NodeId* newId);

/* zvLoadAsset with the document given as a NUL-terminated text, which is only read during the call. Returns
   as zvLoadAsset; INVALID_ARGUMENT for a null text; INVALID_SESSION. Waits for a running cook. */
ZV_API ZV_Result zvLoadAssetString(uint32_t session, ZV_NodeId parent, const char* text, uint8_t cook,
                                   ZV_NodeId* newId);

/* Composes the asset of geometry subnet `subnet`, keeps it in the session until the next call (an empty text
   after a failure), and writes its length plus one (1 after a failure). Returns SUCCESS; INVALID_ARGUMENT
   for a null pointer, or for a node that is not a geometry subnet (with the message of zvSaveAsset);
   FAILURE, with "Asset document too large." as call-result message, when it exceeds a 32-bit length;
   INVALID_NODE; INVALID_SESSION. Waits for a running cook. */
ZV_API ZV_Result zvGetAssetStringBufLength(uint32_t session, ZV_NodeId subnet, int32_t* length);

/* Copies the asset kept by zvGetAssetStringBufLength, with its NUL, only whole. Returns SUCCESS;
   INVALID_ARGUMENT for a null buffer, a size of 0 or less or a buffer shorter than the length;
   INVALID_SESSION. Waits for a running cook. */
ZV_API ZV_Result zvGetAssetString(uint32_t session, char* buffer, int32_t bufferSize);

/* Cooked geometry: summaries and attributes.

   A geometry operator's output is read as parts: a mesh part of the closed polygons (cut into fans of at most
   maxFaceSize vertices), a linear curve part of the open polygons, and one part each for open and closed
   NURBS and Bezier curves, in that order and each only when it has content; refineCurves turns curves into
   polylines. The view follows the options of the node's last cook. Every reader below waits for a running
   cook and first runs the read: INVALID_SESSION for no session, INVALID_NODE for no node, NO_COOKED_GEOMETRY
   for a node that is not a geometry operator. A geometry operator holds its output from its creation on: one
   that has not cooked yet reads as empty geometry (no points, no parts, an invalid bounding box), and one
   whose cook failed reads as the output that cook left. Windows copy min(total - start, length) elements from
   start; a start beyond the total is INVALID_ARGUMENT, a start equal to it copies nothing. A part index runs
   from 0 to ZV_GeoInfo.partCount - 1; a bad part index is INVALID_ARGUMENT.
   A call on a part whose point, vertex, face or knot count, or on an attribute whose tuple size, exceeds
   2147483647 returns FAILURE with "Too many elements." as the call-result message instead of a cut count.
 */

/* Fills info with the summary of the node's cooked geometry. Returns SUCCESS; INVALID_ARGUMENT for a null
   info; INVALID_SESSION, INVALID_NODE or NO_COOKED_GEOMETRY from the read. Waits for a running cook. */
ZV_API ZV_Result zvGetGeoInfo(uint32_t session, ZV_NodeId node, ZV_GeoInfo* info);

/* zvGetGeoInfo for the node displayed for node: itself when it is a displayed geometry operator, else the
   displayed geometry operator inside a network (a negative id names the root). Returns as zvGetGeoInfo for
   that node; INVALID_ARGUMENT for a null info; INVALID_NODE; FAILURE when nothing is displayed;
   INVALID_SESSION. Waits for a running cook. */
ZV_API ZV_Result zvGetDisplayGeoInfo(uint32_t session, ZV_NodeId node, ZV_GeoInfo* info);

/* Fills info for part `part` (info is zeroed first, also when the call fails after that). Returns SUCCESS;
   INVALID_ARGUMENT for a null info or a bad part index; INVALID_SESSION, INVALID_NODE or NO_COOKED_GEOMETRY
   from the read. Waits for a running cook. */
ZV_API ZV_Result zvGetPartInfo(uint32_t session, ZV_NodeId node, int32_t part, ZV_PartInfo* info);

/* Fills box with the bounds of the point positions "P" of the node's output (curves unrefined); isValid 0 and
   zeros without points or with a NaN. Returns SUCCESS; INVALID_ARGUMENT for a null box; INVALID_SESSION,
   INVALID_NODE or NO_COOKED_GEOMETRY from the read. Waits for a running cook. */
ZV_API ZV_Result zvGetDetailBoundingBox(uint32_t session, ZV_NodeId node, ZV_BoundingBox* box);

/* Describes attribute `name` of owner (a ZV_AttributeOwner) as seen from the part; a missing attribute or an
   owner outside 0..3 gives exists 0 with storage and typeInfo -1. Returns SUCCESS; INVALID_ARGUMENT for a
   null name or info or a bad part index; INVALID_SESSION, INVALID_NODE or NO_COOKED_GEOMETRY from the read.
   Waits for a running cook. */
ZV_API ZV_Result zvGetAttributeInfo(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                    int32_t owner, ZV_AttributeInfo* info);

/* Copies a window of the part's elements of attribute `name`, owner info->owner: value k of element i to
   data[i * stride + k] (a stride below 1 means the tuple size), integers and doubles rounded to the nearest
   float; rewrites info. Returns SUCCESS; FAILURE for a missing attribute; INVALID_ARGUMENT for null data,
   name or info, a negative start or length, an owner outside 0..3, a string attribute, a stride below the
   tuple size, a start beyond the elements or a bad part index; INVALID_SESSION, INVALID_NODE or
   NO_COOKED_GEOMETRY from the read. Waits for a running cook. */
ZV_API ZV_Result zvGetAttributeFloatData(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                         ZV_AttributeInfo* info, int32_t stride, float* data, int32_t start,
                                         int32_t length);

/* zvGetAttributeFloatData into doubles (32-bit integers exact, 64-bit integers to the nearest double), with
   the same results: SUCCESS, FAILURE, INVALID_ARGUMENT, and INVALID_SESSION, INVALID_NODE or
   NO_COOKED_GEOMETRY from the read. Waits for a running cook. */
ZV_API ZV_Result zvGetAttributeFloat64Data(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                           ZV_AttributeInfo* info, int32_t stride, double* data,
                                           int32_t start, int32_t length);

/* zvGetAttributeFloatData into 32-bit integers (floats truncated toward zero and saturated, NaN 0; 64-bit
   integers keep their low 32 bits), with the same results: SUCCESS, FAILURE, INVALID_ARGUMENT, and
   INVALID_SESSION, INVALID_NODE or NO_COOKED_GEOMETRY from the read. Waits for a running cook. */
ZV_API ZV_Result zvGetAttributeIntData(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                       ZV_AttributeInfo* info, int32_t stride, int32_t* data, int32_t start,
                                       int32_t length);

/* zvGetAttributeFloatData into 64-bit integers (floats truncated toward zero and saturated, NaN 0), with the
   same results: SUCCESS, FAILURE, INVALID_ARGUMENT, and INVALID_SESSION, INVALID_NODE or NO_COOKED_GEOMETRY
   from the read. Waits for a running cook. */
ZV_API ZV_Result zvGetAttributeInt64Data(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                         ZV_AttributeInfo* info, int32_t stride, int64_t* data, int32_t start,
                                         int32_t length);

/* Copies a window of string attribute `name` (owner info->owner) as the handles the geometry holds, value k
   of element i to handles[i * tupleSize + k]; rewrites info. Returns SUCCESS; FAILURE for a missing
   attribute; INVALID_ARGUMENT for null handles, name or info, a negative start or length, an owner outside
   0..3, a non-string attribute, a start beyond the elements or a bad part index; INVALID_SESSION,
   INVALID_NODE or NO_COOKED_GEOMETRY from the read. Waits for a running cook. */
ZV_API ZV_Result zvGetAttributeStringData(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                          ZV_AttributeInfo* info, int32_t* handles, int32_t start,
                                          int32_t length);

/* Writes the name handles of the first min(count, attributes) attributes of owner (the same for every part;
   size the array from ZV_PartInfo.attributeCounts). Returns SUCCESS; INVALID_ARGUMENT for null handles, a
   negative count, an owner outside 0..3 or a bad part index; INVALID_SESSION, INVALID_NODE or
   NO_COOKED_GEOMETRY from the read. Waits for a running cook. */
ZV_API ZV_Result zvGetAttributeNames(uint32_t session, ZV_NodeId node, int32_t part, int32_t owner,
                                     int32_t* handles, int32_t count);

/* Cooked geometry: topology, curves and groups. */

/* Copies a window of the part's vertex list: the part point of each vertex. Returns SUCCESS; INVALID_ARGUMENT
   for a null out, a negative start or length, a start beyond the vertices or a bad part index;
   INVALID_SESSION, INVALID_NODE or NO_COOKED_GEOMETRY from the read. Waits for a running cook. */
ZV_API ZV_Result zvGetVertexList(uint32_t session, ZV_NodeId node, int32_t part, int32_t* out, int32_t start,
                                 int32_t length);

/* Copies a window of the vertex counts of the part's faces (or curves). Returns SUCCESS; INVALID_ARGUMENT for
   a null out, a negative start or length, a start beyond the faces or a bad part index; INVALID_SESSION,
   INVALID_NODE or NO_COOKED_GEOMETRY from the read. Waits for a running cook. */
ZV_API ZV_Result zvGetFaceCounts(uint32_t session, ZV_NodeId node, int32_t part, int32_t* out, int32_t start,
                                 int32_t length);

/* zvGetFaceCounts for a curve part: the vertex count of each curve. Returns as zvGetFaceCounts, and
   INVALID_ARGUMENT for a mesh part. Waits for a running cook. */
ZV_API ZV_Result zvGetCurveCounts(uint32_t session, ZV_NodeId node, int32_t part, int32_t* out, int32_t start,
                                  int32_t length);

/* Fills info with the curves of a curve part. Returns SUCCESS; INVALID_ARGUMENT for a null info, a mesh part
   or a bad part index; INVALID_SESSION, INVALID_NODE or NO_COOKED_GEOMETRY from the read. Waits for a running
   cook. */
ZV_API ZV_Result zvGetCurveInfo(uint32_t session, ZV_NodeId node, int32_t part, ZV_CurveInfo* info);

/* Copies a window of the orders of a curve part's curves. Returns SUCCESS; INVALID_ARGUMENT for a null out, a
   negative start or length, a mesh part, a start beyond the curves or a bad part index; INVALID_SESSION,
   INVALID_NODE or NO_COOKED_GEOMETRY from the read. Waits for a running cook. */
ZV_API ZV_Result zvGetCurveOrders(uint32_t session, ZV_NodeId node, int32_t part, int32_t* out, int32_t start,
                                  int32_t length);

/* Copies a window of a curve part's knots, curve after curve (ZV_CurveInfo.knotCount in all). Returns
   SUCCESS; INVALID_ARGUMENT for a null out, a negative start or length, a mesh part, a start beyond the knots
   or a bad part index; INVALID_SESSION, INVALID_NODE or NO_COOKED_GEOMETRY from the read. Waits for a running
   cook. */
ZV_API ZV_Result zvGetCurveKnots(uint32_t session, ZV_NodeId node, int32_t part, float* out, int32_t start,
                                 int32_t length);

/* Writes the name handles of the first min(count, groups) groups of groupType (a ZV_GroupType), internal
   groups left out; the counts are in ZV_GeoInfo. Returns SUCCESS; INVALID_ARGUMENT for a negative count, null
   handles with a count above 0 or an unknown group type; INVALID_SESSION, INVALID_NODE or NO_COOKED_GEOMETRY
   from the read. Waits for a running cook. */
ZV_API ZV_Result zvGetGroupNames(uint32_t session, ZV_NodeId node, int32_t groupType, int32_t* handles,
                                 int32_t count);

/* Point and primitive groups: a window of 0 or 1 per part point or face; allEqual (may be null) tells whether
   the whole part is all in or all out. Edge groups: two part points per edge of the group in the part, start
   and length counting values. Returns SUCCESS; FAILURE for no such group; INVALID_ARGUMENT for a null name, a
   negative start or length, null membership with a length above 0, an unknown group type, a start beyond the
   part's elements (edge groups: values) or a bad part index; INVALID_SESSION, INVALID_NODE or
   NO_COOKED_GEOMETRY from the read. Waits for a running cook. */
ZV_API ZV_Result zvGetGroupMembership(uint32_t session, ZV_NodeId node, int32_t part, int32_t groupType,
                                      const char* name, uint8_t* allEqual, int32_t* membership, int32_t start,
                                      int32_t length);

/* Writes the number of edges of edge group `name` whose two points both belong to the part (membership then
   takes twice as many values). Returns SUCCESS; FAILURE for no such group; INVALID_ARGUMENT for a null name
   or count or a bad part index; INVALID_SESSION, INVALID_NODE or NO_COOKED_GEOMETRY from the read. Waits for
   a running cook. */
ZV_API ZV_Result zvGetEdgeCountOfEdgeGroup(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                           int32_t* count);

/* Object transforms. Matrices are 16 floats acting on row vectors (p' = p * M, translation in elements 12 to
   14), the layout OpenGL takes; quaternions are x, y, z, w. */

/* Writes the world transform of object node, or its transform relative to object relativeTo (0 or -1: the
   world; node itself: the identity), decomposed in transformOrder. Returns SUCCESS; INVALID_ARGUMENT for an
   order outside 0..5, a null transform or a node that is not an object; INVALID_NODE when either node does
   not exist; INVALID_SESSION. Waits for a running cook. */
ZV_API ZV_Result zvGetObjectTransform(uint32_t session, ZV_NodeId node, ZV_NodeId relativeTo,
                                      int32_t transformOrder, ZV_Transform* transform);

/* Composes the record in its transformOrder into 16 floats. Returns SUCCESS; INVALID_ARGUMENT for a null
   pointer or an order outside 0..5; INVALID_SESSION. Does not wait for a running cook. */
ZV_API ZV_Result zvConvertTransformQuatToMatrix(uint32_t session, const ZV_Transform* transform,
                                                float* matrix);

/* Decomposes 16 floats in transformOrder into the record (a mirrored matrix gives a negative x scale).
   Returns SUCCESS; INVALID_ARGUMENT for an order outside 0..5 or a null pointer; INVALID_SESSION. Does not
   wait for a running cook. */
ZV_API ZV_Result zvConvertMatrixToQuat(uint32_t session, const float* matrix, int32_t transformOrder,
                                       ZV_Transform* transform);

/* Input geometry. A host gives a geometry operator geometry of its own, one part (a mesh, or curves of one
   ZV_CurveType) described piece by piece: zvSetPartInfo (type, faceCount, vertexCount and pointCount are
   read), the face or curve counts, the vertex list, attributes with their values, groups with their members,
   and for curves zvSetCurveInfo, the orders and the knots. zvCommitGeo builds the pieces into the node's set
   geometry, which its cooks then copy to its output instead of cooking, without cooking its inputs;
   zvRevertGeo drops both. Every geometry operator but a subnet input or a subnet takes geometry; input nodes
   (zvCreateInputNode) and their committed geometry are saved with graph documents. Every call takes the
   session's API mutex and so waits for a running cook. The part argument is accepted and not read. Starts
   and lengths count the elements a call fills. A refusal returns INVALID_ARGUMENT with one message as the
   call-result message, naming the call to make first; a later success leaves it in place. Every setter
   returns SUCCESS; INVALID_ARGUMENT for a null pointer it names, a refused piece, or a node that is not a
   geometry operator, a subnet input or a subnet ("Geometry can be set only on a SOP (not a SOP subnet).");
   INVALID_NODE for no such node; INVALID_SESSION; FAILURE with "Out of memory." when the counts cannot be
   allocated, the pieces left as they were. */

/* Makes a "null" geometry operator named "input_" and name in the network parent (negative: inside a new
   "geo" object under "/obj"), marked as an input node, and writes its id. Returns SUCCESS; INVALID_ARGUMENT
   for a null newId, a parent of 0 or an invalid name; INVALID_NODE for a parent that cannot hold it;
   INVALID_SESSION. */
ZV_API ZV_Result zvCreateInputNode(uint32_t session, ZV_NodeId parent, ZV_NodeId* newId, const char* name);

/* Starts a new part (every piece set before goes) with the counts of info: type MESH or CURVE, counts not
   negative. "P" is a point attribute of 3 floats, zeros until set. INVALID_ARGUMENT also for a null info. */
ZV_API ZV_Result zvSetPartInfo(uint32_t session, ZV_NodeId node, int32_t part, const ZV_PartInfo* info);

/* Sets the vertex counts of faces start to start + length - 1, each at least 1. */
ZV_API ZV_Result zvSetFaceCounts(uint32_t session, ZV_NodeId node, int32_t part, const int32_t* counts,
                                 int32_t start, int32_t length);

/* zvSetFaceCounts for the curves of a curve part (the same call). */
ZV_API ZV_Result zvSetCurveCounts(uint32_t session, ZV_NodeId node, int32_t part, const int32_t* counts,
                                  int32_t start, int32_t length);

/* Sets the points of vertices start to start + length - 1, each below pointCount; nothing is written when
   one is not. A curve part without any vertex list gives vertex v point v. */
ZV_API ZV_Result zvSetVertexList(uint32_t session, ZV_NodeId node, int32_t part, const int32_t* points,
                                 int32_t start, int32_t length);

/* Creates attribute name of info->owner with info->storage (INT, INT64, FLOAT, FLOAT64, STRING; 5 to 7 store
   32-bit integers), info->tupleSize (at least 1) and info->typeInfo (outside NONE..TEXTURE: guessed from the
   name for FLOAT and FLOAT64, else NONE), all values zero or empty; one of that name is replaced, values and
   all. Names are ASCII letters, digits and "_", not starting with a digit. Point "P" passes unchanged as any
   numeric storage of size 3. INVALID_ARGUMENT also for a null name or info, for a tuple size above 16777216
   (which geometry documents cannot hold), and with "Too many elements." when the tuple size times the
   owner's elements exceeds 2147483647 values. */
ZV_API ZV_Result zvAddAttribute(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                const ZV_AttributeInfo* info);

/* Removes attribute name of info->owner; point "P" cannot be removed. INVALID_ARGUMENT also for a null name
   or info. */
ZV_API ZV_Result zvDeleteAttribute(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                   const ZV_AttributeInfo* info);

/* Writes elements start to start + length - 1 of numeric attribute name of info->owner, whose tuple size must
   be info->tupleSize: values holds length * tupleSize numbers, element after element, converted to the
   attribute's storage (to integers truncated toward zero and saturated, NaN 0; 64-bit integers keep their low
   32 bits in 32-bit storage). INVALID_ARGUMENT also for a null name or info. */
ZV_API ZV_Result zvSetAttributeIntData(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                       const ZV_AttributeInfo* info, const int32_t* values, int32_t start,
                                       int32_t length);

/* zvSetAttributeIntData with 64-bit integer values. */
ZV_API ZV_Result zvSetAttributeInt64Data(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                         const ZV_AttributeInfo* info, const int64_t* values, int32_t start,
                                         int32_t length);

/* zvSetAttributeIntData with float values. */
ZV_API ZV_Result zvSetAttributeFloatData(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                         const ZV_AttributeInfo* info, const float* values, int32_t start,
                                         int32_t length);

/* zvSetAttributeIntData with double values. */
ZV_API ZV_Result zvSetAttributeFloat64Data(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                           const ZV_AttributeInfo* info, const double* values, int32_t start,
                                           int32_t length);

/* zvSetAttributeIntData for a string attribute: values holds length * tupleSize texts (null: empty), each
   valid UTF-8; one that is not refuses the whole call. */
ZV_API ZV_Result zvSetAttributeStringData(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                          const ZV_AttributeInfo* info, const char* const* values,
                                          int32_t start, int32_t length);

/* Adds a point, primitive or edge group (groupType a ZV_GroupType) of that name; an existing one keeps its
   members. INVALID_ARGUMENT also for a null name. */
ZV_API ZV_Result zvAddGroup(uint32_t session, ZV_NodeId node, int32_t part, ZV_GroupType groupType,
                            const char* name);

/* Removes the group of that type and name. INVALID_ARGUMENT also for a null name. */
ZV_API ZV_Result zvDeleteGroup(uint32_t session, ZV_NodeId node, int32_t part, ZV_GroupType groupType,
                               const char* name);

/* Point and primitive groups: element start + i joins for values[i] not 0 and leaves for 0. Edge groups:
   edges start to start + length - 1 from 2 * length point indices; edges with an unset end are left out.
   INVALID_ARGUMENT also for a null name. */
ZV_API ZV_Result zvSetGroupMembership(uint32_t session, ZV_NodeId node, int32_t part, ZV_GroupType groupType,
                                      const char* name, const int32_t* values, int32_t start, int32_t length);

/* Describes the curves of a curve part: curveType, curveCount (the part's faceCount), order (2..11, or 0 to
   set it per curve; not read for linear curves), hasKnots (1: NURBS knots come from zvSetCurveKnots),
   isClosed and isPeriodic (an open periodic linear or Bezier curve repeats its first point at its end).
   Closed NURBS curves and curves without knots get default knots. INVALID_ARGUMENT also for a null info. */
ZV_API ZV_Result zvSetCurveInfo(uint32_t session, ZV_NodeId node, int32_t part, const ZV_CurveInfo* info);

/* Sets the orders of curves start to start + length - 1, each 2..11; they win over ZV_CurveInfo.order. */
ZV_API ZV_Result zvSetCurveOrders(uint32_t session, ZV_NodeId node, int32_t part, const int32_t* orders,
                                  int32_t start, int32_t length);

/* Writes knots start to start + length - 1 of the knot list, in which curve i owns count + order values
   after those of the curves before it; needs the counts and orders of all curves. When that total changed
   since the last call, the knots set before are dropped first. */
ZV_API ZV_Result zvSetCurveKnots(uint32_t session, ZV_NodeId node, int32_t part, const float* knots,
                                 int32_t start, int32_t length);

/* Builds the pieces into the node's set geometry and marks the node and everything downstream dirty; the
   pieces stay, so one can be changed and committed again. A part that is incomplete or inconsistent gives
   INVALID_ARGUMENT with the reason, the set geometry left as it was. */
ZV_API ZV_Result zvCommitGeo(uint32_t session, ZV_NodeId node);

/* Drops the node's set geometry and pieces, so that it cooks its own geometry again; marks it dirty only when
   it had set geometry. Returns SUCCESS, also for a node without either. */
ZV_API ZV_Result zvRevertGeo(uint32_t session, ZV_NodeId node);

/* Images. A maps baker node keeps the planes of its last rendering (each a name and width x height red,
   green, blue floats) until each is extracted; extracting a plane encodes it and removes it, and removing the
   last one leaves the node without images (width 0). Format names, in any case: null or "" and "PNG" for
   PNG, "EXR" and "OPENEXR" for OpenEXR, "RAW" and "ZV_RAW" for RAW (no header; the packing's channels in the
   data format, in the machine's byte order). PNG writes as many channels as the packing has, always in the
   order red, green, blue, 1.0, 8-bit for data format 0 and 16-bit otherwise; EXR writes red (packing 0), red,
   green, blue (1 to 3) or red, green, blue, 1.0 (4, 5) as half floats unless the data format is 4. Integer
   samples are 0 below 0, else floor(min(v, 1) * (2^n - 1) + 0.5). Every call waits for a running cook. The
   checks of pointers, counts and format names come before the session lookup. */

/* Bakes the maps of a maps baker node into its image planes, after cooking the node's inputs on the calling
   thread: every map whose toggle is on for a negative mapParmIndex, else the one map that the parameter at
   that index names. The planes and memory buffer of the last rendering are discarded first. Returns SUCCESS;
   FAILURE when the bake fails (the node then holds no planes; reason as call-result message);
   INVALID_ARGUMENT for a node that is no maps baker; INVALID_NODE; INVALID_SESSION. */
ZV_API ZV_Result zvRenderTextureToImage(uint32_t session, ZV_NodeId node, int32_t mapParmIndex);

/* Writes the image record of the node's planes. Returns SUCCESS; FAILURE when the node has no images;
   INVALID_ARGUMENT for a null pointer or a node that is no maps baker; INVALID_NODE; INVALID_SESSION. */
ZV_API ZV_Result zvGetImageInfo(uint32_t session, ZV_NodeId node, ZV_ImageInfo* info);

/* Stores the record's data format, interleaved byte and packing; the other fields are not read. Returns
   SUCCESS; FAILURE when the node has no images; INVALID_ARGUMENT (nothing changed) for a null pointer, a node
   that is no maps baker, a width or height other than the planes', a data format other than 0, 1 and 4 or a
   packing outside 0..5; INVALID_NODE; INVALID_SESSION. */
ZV_API ZV_Result zvSetImageInfo(uint32_t session, ZV_NodeId node, const ZV_ImageInfo* info);

/* Writes the number of planes the node holds. Returns SUCCESS; INVALID_ARGUMENT for a null pointer or a node
   that is no maps baker; INVALID_NODE; INVALID_SESSION. */
ZV_API ZV_Result zvGetImagePlaneCount(uint32_t session, ZV_NodeId node, int32_t* count);

/* Writes string handles of the names of the first count planes into nameHandles. Returns SUCCESS;
   INVALID_ARGUMENT for a null array, a negative count, a count above the plane count or a node that is no
   maps baker; INVALID_NODE; INVALID_SESSION. */
ZV_API ZV_Result zvGetImagePlanes(uint32_t session, ZV_NodeId node, int32_t* nameHandles, int32_t count);

/* Encodes the plane of that name (the last one when several have it) and writes it to folder joined with
   fileName, or with the plane name and ".png", ".exr" or ".raw" when fileName is null or empty; an empty
   folder is the working directory. The file is replaced whole; the plane is removed once the file is written
   and a string handle of the path goes to pathHandle. Returns SUCCESS; FAILURE when the plane cannot be
   encoded or the file cannot be written (the plane is then kept; reason as call-result message);
   INVALID_ARGUMENT for a null plane name, folder or pathHandle, an unknown format name, a file name (or,
   without one, a plane name) that contains "/" or is "." or "..", or a node that is no maps baker;
   INVALID_NODE; INVALID_SESSION. */
ZV_API ZV_Result zvExtractImageToFile(uint32_t session, ZV_NodeId node, const char* formatName,
                                      const char* planeName, const char* folder, const char* fileName,
                                      int32_t* pathHandle);

/* Encodes the plane of that name into the node's memory buffer (replacing what it held), removes the plane
   and writes the byte count. Returns SUCCESS; FAILURE when the plane cannot be encoded or its bytes reach
   2 GiB (the buffer is then empty; reason as call-result message); INVALID_ARGUMENT for a null plane name or
   byteCount, an unknown format name or a node that is no maps baker; INVALID_NODE; INVALID_SESSION. */
ZV_API ZV_Result zvExtractImageToMemory(uint32_t session, ZV_NodeId node, const char* formatName,
                                        const char* planeName, int32_t* byteCount);

/* Copies the first length bytes of the node's memory buffer into the caller's buffer and empties the node's
   buffer. Returns SUCCESS; INVALID_ARGUMENT (the buffer kept) for a null buffer, a negative length, a length
   above the bytes held or a node that is no maps baker; INVALID_NODE; INVALID_SESSION. */
ZV_API ZV_Result zvGetImageMemoryBuffer(uint32_t session, ZV_NodeId node, void* buffer, int32_t length);

/* Parameters. A parameter index counts every entry of a node's parameter list: folders, separators, buttons,
   multiparms, the parameters of multiparm instances (right after their multiparm) and spare parameters.
   Values live in three flat arrays, each the components of its parameters in index order: the int array
   (int, toggle, menu, button, multiparm count, the selected folder of a radio set: one component), the float
   array and the string array. Indexes and value starts move when instances or spare parameters are added or
   removed. The reading calls take no session lock and may run during a cook, but not alongside another
   thread's change of the same node. */

/* One parameter as zvGetParameters reports it (144 bytes). Flags hold 0 or 1; handles last until the same
   call is made again for the same node and index. */
typedef struct ZV_ParmInfo {
    int32_t id;         /* the parameter index */
    int32_t parentId;   /* enclosing folder, folder set or multiparm; -1 at the root */
    int32_t childIndex; /* position among the parent's children */
    ZV_ParmType type;
    ZV_PrmScriptType scriptType;
    int32_t reserved0;
    int32_t size;        /* components; for folders and folder sets their child count */
    int32_t hasChoices;  /* 1 when the parameter has menu items */
    int32_t choiceCount; /* its menu items */
    int32_t nameHandle;
    int32_t labelHandle;
    int32_t templateNameHandle; /* instance parameters: the name with "#" unreplaced; else the name */
    int32_t reserved1;
    uint8_t minIsStrict; /* the range minimum clamps */
    uint8_t maxIsStrict; /* the range maximum clamps */
    uint8_t hasRangeMin;
    uint8_t hasRangeMax;
    float strictMin; /* range minimum when it clamps, else 0 */
    float strictMax; /* range maximum when it clamps, else 0 */
    float rangeMin;  /* 0 without a range */
    float rangeMax;
    uint8_t hidden;   /* always hidden, or a hide condition of it or an enclosing folder holds now */
    uint8_t disabled; /* a disable condition of it or an enclosing folder holds now */
    uint8_t spare;
    uint8_t joinNext;
    uint8_t labelNone;
    uint8_t reserved2[3];
    int32_t intValueStart;    /* first position in the int array; -1 for none */
    int32_t floatValueStart;  /* first position in the float array; -1 for none */
    int32_t stringValueStart; /* first position in the string array; -1 for none */
    int32_t choiceStart;      /* first choice index of its menu items; 0 without */
    int32_t reserved3[2];
    uint8_t isInstanceChild; /* a parameter of a multiparm instance */
    uint8_t reserved4[3];
    int32_t instanceNumber;      /* instance parameters: their instance; else 0 */
    int32_t instanceParmCount;   /* multiparm (own or enclosing): parameters per instance */
    int32_t instanceCount;       /* multiparm (own or enclosing): its instances */
    int32_t firstInstanceNumber; /* multiparm (own or enclosing): number of its first instance */
    int32_t rampKind;            /* ramps: 0 float, 1 colour; -1 otherwise */
    int32_t hideWhenHandle;      /* hide condition text, empty when none */
    int32_t disableWhenHandle;   /* disable condition text, empty when none */
    int32_t reserved5;
    int32_t tagCount;
} ZV_ParmInfo;

/* One menu item as zvGetParmChoiceLists reports it (12 bytes). */
typedef struct ZV_ParmChoiceInfo {
    int32_t parentId;    /* index of the item's parameter */
    int32_t labelHandle; /* the item's label */
    int32_t tokenHandle; /* the item's token; its value in decimal when the token is empty */
} ZV_ParmChoiceInfo;

/* Writes the records of parameters start to start + count - 1 (cut at the last parameter; the caller's
   array beyond them is untouched), with hidden and disabled evaluated now. Returns SUCCESS; FAILURE when
   start is not below the parameter count; INVALID_ARGUMENT for a null array, a negative start or a count of
   0 or less; INVALID_SESSION; INVALID_NODE. Does not wait for a running cook. */
ZV_API ZV_Result zvGetParameters(uint32_t session, ZV_NodeId node, ZV_ParmInfo* infos, int32_t start,
                                 int32_t count);

/* Writes a handle of the name of tag tagIndex of parameter parm; it lasts until the same call for the same
   node, parameter and tag. Returns SUCCESS; INVALID_ARGUMENT for a null pointer, a bad parameter index or a
   tag index out of range; INVALID_SESSION; INVALID_NODE. Does not wait for a running cook. */
ZV_API ZV_Result zvGetParmTagName(uint32_t session, ZV_NodeId node, int32_t parm, int32_t tagIndex,
                                  int32_t* nameHandle);

/* Writes a handle of the value of the first tag of parameter parm named exactly tagName; it lasts until the
   next zvGetParmTagValue for the same node and parameter. Returns SUCCESS; INVALID_ARGUMENT for a null
   pointer, a bad parameter index or no such tag; INVALID_SESSION; INVALID_NODE. Does not wait for a running
   cook. */
ZV_API ZV_Result zvGetParmTagValue(uint32_t session, ZV_NodeId node, int32_t parm, const char* tagName,
                                   int32_t* valueHandle);

/* Writes 1 when parameter parm has a tag named exactly tagName, else 0. Returns SUCCESS; INVALID_ARGUMENT for
   a null pointer or a bad parameter index; INVALID_SESSION; INVALID_NODE. Does not wait for a running
   cook. */
ZV_API ZV_Result zvParmHasTag(uint32_t session, ZV_NodeId node, int32_t parm, const char* tagName,
                              uint8_t* hasTag);

/* Writes the menu items of choice indexes start to start + count - 1: the items of every parameter with a
   menu, in parameter order (cut at the last item; the caller's array beyond it is untouched). Handles last
   until the same call for the same node and choice index. Returns SUCCESS, also when start is past the last
   item; INVALID_ARGUMENT for a null array, a negative start or a count of 0 or less; INVALID_SESSION;
   INVALID_NODE. Does not wait for a running cook. */
ZV_API ZV_Result zvGetParmChoiceLists(uint32_t session, ZV_NodeId node, ZV_ParmChoiceInfo* choices,
                                      int32_t start, int32_t count);

/* Writes positions start to start + count - 1 of the int array, each component at the current time (its
   expression or keys when it has them) truncated toward zero; stops at the end of the array, leaving the
   rest of values untouched. Returns SUCCESS; FAILURE when the node has no parameters or start is not below
   the array's length; INVALID_ARGUMENT for a null array, a negative start or a count of 0 or less;
   INVALID_SESSION; INVALID_NODE. Does not wait for a running cook. */
ZV_API ZV_Result zvGetParmIntValues(uint32_t session, ZV_NodeId node, int32_t* values, int32_t start,
                                    int32_t count);

/* Writes positions start to start + count - 1 of the int array, stopping at its end. A component is stored
   clamped to its strict range (a keyed one becomes a key at the current time; an expression on it goes) and
   its parameter's name goes to the node's menu action; a multiparm position sets the instance count (at
   most 100000; a refused count changes nothing), and later positions are found in the changed list; a
   button position, whatever its value, presses the button after every write. An object applies a
   "pre_xform" choice and keeps its children in place when "childcomp" is on. Results as
   zvGetParmIntValues. Waits for a running cook; buttons cook the node's inputs on the calling thread. */
ZV_API ZV_Result zvSetParmIntValues(uint32_t session, ZV_NodeId node, const int32_t* values, int32_t start,
                                    int32_t count);

/* zvGetParmIntValues for the float array, converted to float. Does not wait for a running cook. */
ZV_API ZV_Result zvGetParmFloatValues(uint32_t session, ZV_NodeId node, float* values, int32_t start,
                                      int32_t count);

/* Writes positions start to start + count - 1 of the float array, stopping at its end; each component as in
   zvSetParmIntValues, with no menu action. An object keeps its children in place when "childcomp" is on.
   Results as zvGetParmFloatValues. Waits for a running cook. */
ZV_API ZV_Result zvSetParmFloatValues(uint32_t session, ZV_NodeId node, const float* values, int32_t start,
                                      int32_t count);

/* Writes handles of the texts at positions start to start + count - 1 of the string array, stopping at its
   end; a handle lasts until the same position is read again for the node. `unused` is read by nothing
   (pass 0). Results as zvGetParmIntValues for the string array. Does not wait for a running cook. */
ZV_API ZV_Result zvGetParmStringValues(uint32_t session, ZV_NodeId node, int32_t unused, int32_t* handles,
                                       int32_t start, int32_t count);

/* Stores value (null: the empty text) into component `component` of string parameter parm; a parameter that
   is no string, a component out of range or the same text changes nothing and still succeeds. Returns
   SUCCESS; FAILURE when parm is not below the parameter count; INVALID_ARGUMENT for a negative parm or
   component, or with "The parameter value is not valid UTF-8." as the call-result message; INVALID_SESSION;
   INVALID_NODE. Waits for a running cook. */
ZV_API ZV_Result zvSetParmStringValue(uint32_t session, ZV_NodeId node, const char* value, int32_t parm,
                                      int32_t component);

/* Expressions, animation curves and keyframes of one numeric parameter component, addressed by parameter
   index (ZV_NodeInfo's parameter list order) and component from 0; the expression readers name the
   parameter instead (the first with that name). None of these calls sets the call-result message, except
   zvSetParmExpression for a text that is not UTF-8. */

/* The interpolation function of the segment that starts at a key. */
typedef enum ZV_KeyframeFunction {
    ZV_KEYFRAME_BEZIER = 0,
    ZV_KEYFRAME_LINEAR = 1,
    ZV_KEYFRAME_CONSTANT = 2,
    ZV_KEYFRAME_EASE = 3,
    ZV_KEYFRAME_EASEIN = 4,
    ZV_KEYFRAME_EASEOUT = 5,
    ZV_KEYFRAME_EASEP = 6,
    ZV_KEYFRAME_EASEINP = 7,
    ZV_KEYFRAME_EASEOUTP = 8,
    ZV_KEYFRAME_CUBIC = 9,
    ZV_KEYFRAME_QUINTIC = 10,
    ZV_KEYFRAME_SPLINE = 11,
    ZV_KEYFRAME_QLINEAR = 12
} ZV_KeyframeFunction;

/* One key with both of its sides (72 bytes). The in side (inValue, inSlope, inAccel) is where the curve
   arrives at the key, the out side where it leaves; a tie flag of 1 makes the in side follow the out side. */
typedef struct ZV_KeyframeEx {
    double time; /* seconds */
    double value;
    double inValue;
    double slope;
    double inSlope;
    double accel;
    double inAccel;
    uint8_t tieValue;
    uint8_t tieSlope;
    uint8_t tieAccel;
    uint8_t autoSlope;        /* 1: slopes are computed from the neighbouring keys */
    int32_t function;         /* a ZV_KeyframeFunction; any other value is stored as BEZIER */
    double functionParameter; /* power of EASEP, EASEINP and EASEOUTP */
} ZV_KeyframeEx;

/* A simple key (16 bytes): the value is tied on both sides, the slopes are the tangents (tied when equal),
   the function is BEZIER. */
typedef struct ZV_Keyframe {
    float time; /* seconds */
    float value;
    float inTangent;
    float outTangent;
} ZV_Keyframe;

/* Returns a key with every double 0.0 but functionParameter 1.0, the four flags 1 and function BEZIER. Needs
   no session and does not wait. */
ZV_API ZV_KeyframeEx zvKeyframeEx_Create(void);

/* Writes 1 to hasExpression when the component of the first parameter named name is driven by an expression,
   else 0 (a keyed component gives 0). Returns SUCCESS; INVALID_ARGUMENT for a null name or out pointer, no
   parameter of that name or a component out of range (nothing written); INVALID_SESSION; INVALID_NODE. Does
   not wait for a running cook. */
ZV_API ZV_Result zvParmHasExpression(uint32_t session, ZV_NodeId node, const char* parmName,
                                     int32_t component, uint8_t* hasExpression);

/* Writes a string handle of the component's expression text (empty without one); asking again for the same
   name and component releases the handle given before. Returns SUCCESS; INVALID_ARGUMENT for a null name or
   out pointer, no parameter of that name or a component out of range (nothing written); INVALID_SESSION;
   INVALID_NODE. Does not wait for a running cook. */
ZV_API ZV_Result zvGetParmExpression(uint32_t session, ZV_NodeId node, const char* parmName,
                                     int32_t component, int32_t* textHandle);

/* Removes the component's expression or keys; its value at the current time stays as its value. Returns
   SUCCESS; INVALID_ARGUMENT for a bad index or component; INVALID_SESSION; INVALID_NODE. Waits for a running
   cook. */
ZV_API ZV_Result zvRemoveParmExpression(uint32_t session, ZV_NodeId node, int32_t parmIndex,
                                        int32_t component);

/* Drives the component with an expression (keys on it are dropped); linked multiparm instances follow.
   Returns SUCCESS; EXPRESSION_REJECTED when the text does not compile (the component keeps its value and
   channel); INVALID_ARGUMENT for a null expression, a bad index or component, or with "The expression is not
   valid UTF-8." as the call-result message; INVALID_SESSION; INVALID_NODE. Waits for a running cook. */
ZV_API ZV_Result zvSetParmExpression(uint32_t session, ZV_NodeId node, const char* expression,
                                     int32_t parmIndex, int32_t component);

/* Writes the number of keys of the component (0 when it has none, also under an expression). Returns SUCCESS;
   INVALID_ARGUMENT for a null out pointer, a bad index or component; INVALID_SESSION; INVALID_NODE. Does not
   wait for a running cook. */
ZV_API ZV_Result zvGetAnimCurveKeyCount(uint32_t session, ZV_NodeId node, int32_t parmIndex,
                                        int32_t component, int32_t* keyCount);

/* Copies keys start to start + count - 1 of the component, in time order, into keys[0..count-1]. Returns
   SUCCESS; INVALID_ARGUMENT for a null array, a negative start, a count below 1, a range past the last key
   (nothing written), a bad index or component; INVALID_SESSION; INVALID_NODE. Does not wait for a running
   cook. */
ZV_API ZV_Result zvGetAnimCurve(uint32_t session, ZV_NodeId node, int32_t parmIndex, int32_t component,
                                ZV_KeyframeEx* keys, int32_t start, int32_t count);

/* Writes values[i], the component's value at times[i] (its keys evaluated there, an expression evaluated at
   the current time, else its stored value), for i below count; the current time does not change. Returns
   SUCCESS; INVALID_ARGUMENT for a negative count, a null array with a count above 0, a bad index or component
   or a string parameter; INVALID_SESSION; INVALID_NODE. Does not wait for a running cook. */
ZV_API ZV_Result zvGetAnimCurveValues(uint32_t session, ZV_NodeId node, int32_t parmIndex, int32_t component,
                                      const double* times, double* values, int32_t count);

/* Sets each key in order, adding it or replacing the key at its time (within 1e-6 s); keys at other times
   stay, an expression on the component is dropped. Returns SUCCESS (count 0 changes nothing); FAILURE at the
   first key the channel refuses (the keys before it stay); INVALID_ARGUMENT for a negative count, a null
   array with a count above 0, a bad index, a component that takes no keys or a time or value that is not
   finite; INVALID_SESSION; INVALID_NODE. Waits for a running cook. */
ZV_API ZV_Result zvSetAnimCurve(uint32_t session, ZV_NodeId node, int32_t parmIndex, int32_t component,
                                const ZV_Keyframe* keys, int32_t count);

/* zvSetAnimCurve on a transform component of an object node: codes 0-2 are "t" x, y, z, 3-5 "r" x, y, z
   (every key's function becomes QLINEAR) and 10-12 "s" x, y, z. Returns SUCCESS; FAILURE when the node has no
   parameter of that name or a key is refused; INVALID_ARGUMENT for a negative count, a null array with a
   count above 0, a node that is not an object, a code outside 0-5 and 10-12 or a bad key; INVALID_SESSION;
   INVALID_NODE. Waits for a running cook. */
ZV_API ZV_Result zvSetTransformAnimCurve(uint32_t session, ZV_NodeId node, int32_t transformComponent,
                                         const ZV_Keyframe* keys, int32_t count);

/* Replaces every key of the component with the count keys (sorted by time, keys closer than 1e-6 s merged);
   count 0 leaves the component without expression or keys. Returns SUCCESS; FAILURE when the channel refuses
   the list; INVALID_ARGUMENT for a negative count, a null array with a count above 0, a bad index, a
   component that takes no keys or a time or value that is not finite; INVALID_SESSION; INVALID_NODE. Waits
   for a running cook. */
ZV_API ZV_Result zvSetAnimCurveEx(uint32_t session, ZV_NodeId node, int32_t parmIndex, int32_t component,
                                  const ZV_KeyframeEx* keys, int32_t count);

/* Adds the key or replaces the key at its time. Returns SUCCESS; FAILURE when the channel refuses it;
   INVALID_ARGUMENT for a null key, a bad index, a component that takes no keys or a time or value that is not
   finite; INVALID_SESSION; INVALID_NODE. Waits for a running cook. */
ZV_API ZV_Result zvSetKeyframe(uint32_t session, ZV_NodeId node, int32_t parmIndex, int32_t component,
                               const ZV_KeyframeEx* key);

/* Adds a key at time holding the component's value there (an expression's value at the current time), unless
   a key lies within 1e-6 s (then nothing changes); a negative component keys every component in order and
   stops at the first failure (the components before it keep their keys). Returns SUCCESS; FAILURE when the
   channel refuses the key; INVALID_ARGUMENT for a bad index, a component that takes no keys or a time that is
   not finite; INVALID_SESSION; INVALID_NODE. Waits for a running cook. */
ZV_API ZV_Result zvAddKeyframe(uint32_t session, ZV_NodeId node, int32_t parmIndex, int32_t component,
                               double time);

/* Removes the key within 1e-6 s of time; the last key's removal leaves the component plain. Returns SUCCESS;
   INVALID_ARGUMENT for a bad index or component or no key at that time; INVALID_SESSION; INVALID_NODE. Waits
   for a running cook. */
ZV_API ZV_Result zvRemoveKeyframe(uint32_t session, ZV_NodeId node, int32_t parmIndex, int32_t component,
                                  double time);

/* Multiparm instances and spare parameters. Each call changes the shape of the node's parameter list: read
   the parameter records again afterwards, since later indexes and value positions may have moved. */

/* Inserts an instance of the multiparm at parmIndex as instance number instanceNumber (counted from the
   multiparm's first instance number, 1 for ramps); later instances are renumbered, the number past the last
   appends. Returns SUCCESS; INVALID_ARGUMENT for no multiparm at that index, a number outside first to
   first + count, or a multiparm that holds 100000 instances already; INVALID_SESSION; INVALID_NODE. Sets no
   call-result message. Waits for a running cook. */
ZV_API ZV_Result zvInsertMultiparmInstance(uint32_t session, ZV_NodeId node, int32_t parmIndex,
                                           int32_t instanceNumber);

/* Removes instance number instanceNumber of the multiparm at parmIndex; later instances are renumbered.
   Returns SUCCESS; INVALID_ARGUMENT for no multiparm at that index or no instance with that number;
   INVALID_SESSION; INVALID_NODE. Sets no call-result message. Waits for a running cook. */
ZV_API ZV_Result zvRemoveMultiparmInstance(uint32_t session, ZV_NodeId node, int32_t parmIndex,
                                           int32_t instanceNumber);

/* Adds a spare parameter made from a copy of the template under parentIndex (-1: the root, else a folder's
   parameter index) and writes its parameter index to newParmIndex when that is not null. Returns SUCCESS
   ("Spare parameter added"); INVALID_ARGUMENT for a null template (before the session is looked up) or a
   refused template (a text of it that is not UTF-8 included), with the reason as the call-result message;
   INVALID_SESSION; INVALID_NODE. Waits for a running cook. */
ZV_API ZV_Result zvAddSpareParm(uint32_t session, ZV_NodeId node, const ZV_SpareParmTemplate* spare,
                                int32_t parentIndex, int32_t* newParmIndex);

/* Removes the spare parameter at parmIndex with what lies beneath it (a folder's contents, a ramp's keys), or
   its folder set when it is that set's only folder; references to removed parameters stop resolving. Returns
   SUCCESS ("Spare parameter removed"); INVALID_ARGUMENT with "No such parameter." or "Only spare parameters
   can be removed." as the call-result message; INVALID_SESSION; INVALID_NODE. Waits for a running cook. */
ZV_API ZV_Result zvRemoveSpareParm(uint32_t session, ZV_NodeId node, int32_t parmIndex);

/* Removes every spare parameter of the node. Returns SUCCESS ("Spare parameters removed", also for a node
   without any); INVALID_SESSION; INVALID_NODE. Waits for a running cook. */
ZV_API ZV_Result zvRemoveSpareParms(uint32_t session, ZV_NodeId node);

/* Renames the spare parameter at parmIndex (its components, folder set or ramp keys follow) and rewrites the
   ch() references of expressions that read it. Returns SUCCESS ("Spare parameter renamed"); INVALID_ARGUMENT
   for a null name (before the session is looked up), or with the reason as the call-result message for no
   such parameter, one that is not spare or is a folder set, an invalid name or a name already used (nothing
   changes); INVALID_SESSION; INVALID_NODE. Waits for a running cook. */
ZV_API ZV_Result zvRenameSpareParm(uint32_t session, ZV_NodeId node, int32_t parmIndex, const char* newName);

/* Allocation hooks of the engine's tangent-space generator, whose working memory the memory statistics
   count like every other engine allocation. zv_mikk_malloc returns a block of at least bytes, or null when
   the memory cannot be had; it never throws. zv_mikk_free takes back a block from zv_mikk_malloc and ignores
   null. */
ZV_API void* zv_mikk_malloc(size_t bytes);
ZV_API void zv_mikk_free(void* block);

#ifdef __cplusplus
}
#endif

#endif
