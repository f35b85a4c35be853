// Stand-in for the Zorvan Unity package in tests: the C API records, enums and bindings that generated
// components name, bound to the real libzorvan.
using System;
using System.Runtime.InteropServices;
using System.Text;

namespace Zorvan.Native
{
    public enum ZV_Result
    {
        SUCCESS = 0,
        FAILURE = 1,
        EXPRESSION_REJECTED = 5,
        INVALID_ARGUMENT = 6,
        NO_COOKED_GEOMETRY = 7,
        INVALID_NODE = 210,
        WAIT_TIMEOUT = 300,
        INVALID_SESSION = 400
    }

    public enum ZV_StatusType { CALL_RESULT = 0, COOK_RESULT = 1, COOK_STATE = 2 }

    public enum ZV_KeyframeFunction
    {
        BEZIER = 0, LINEAR = 1, CONSTANT = 2, EASE = 3, EASEIN = 4, EASEOUT = 5, EASEP = 6, EASEINP = 7,
        EASEOUTP = 8, CUBIC = 9, QUINTIC = 10, SPLINE = 11, QLINEAR = 12
    }

    public enum ZV_ParmType
    {
        INT = 0, MULTIPARMLIST = 1, TOGGLE = 2, BUTTON = 3, FLOAT = 4, COLOR = 5, STRING = 6, PATH_FILE = 7,
        PATH_FILE_GEO = 8, PATH_FILE_IMAGE = 9, FOLDERSET = 11, SWITCHER = 12, FOLDER = 13, LABEL = 14,
        SEPARATOR = 15, PATH_FILE_DIR = 16
    }

    public enum ZV_PrmScriptType
    {
        INT = 0, RAMP_FLT = 33, RAMP_RGB = 34, GROUPCOLLAPSIBLE = 1001, GROUPSIMPLE = 1002, GROUPTABS = 1003
    }

    public enum ZV_PartType { MESH = 0, CURVE = 1 }
    public enum ZV_CurveType { LINEAR = 0, NURBS = 1, BEZIER = 2 }
    public enum ZV_AttributeOwner { VERTEX = 0, POINT = 1, PRIM = 2, DETAIL = 3 }
    public enum ZV_StorageType { INVALID = -1, INT = 0, INT64 = 1, FLOAT = 2, FLOAT64 = 3, STRING = 4 }

    public enum ZV_AttributeTypeInfo
    {
        INVALID = -1, NONE = 0, POINT = 1, HPOINT = 2, VECTOR = 3, NORMAL = 4, COLOR = 5, QUATERNION = 6,
        MATRIX3 = 7, MATRIX = 8, ST = 9, HIDDEN = 10, BOX2 = 11, BOX = 12, TEXTURE = 13
    }

    public enum ZV_GroupType { POINT = 0, PRIM = 1, EDGE = 2 }

    [StructLayout(LayoutKind.Sequential)]
    public struct ZV_TimelineOptions
    {
        public double fps;
        public double startTime;
        public double endTime;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct ZV_KeyframeEx
    {
        public double time;
        public double value;
        public double inValue;
        public double slope;
        public double inSlope;
        public double accel;
        public double inAccel;
        public byte tieValue;
        public byte tieSlope;
        public byte tieAccel;
        public byte autoSlope;
        public ZV_KeyframeFunction function;
        public double functionParameter;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct ZV_PartInfo
    {
        public int id;
        public int nameHandle;
        public ZV_PartType type;
        public int faceCount;
        public int vertexCount;
        public int pointCount;
        public int vertexAttributeCount;
        public int pointAttributeCount;
        public int primitiveAttributeCount;
        public int detailAttributeCount;
        public int hasGeoChanged;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct ZV_CurveInfo
    {
        public ZV_CurveType curveType;
        public int curveCount;
        public int vertexCount;
        public int knotCount;
        public byte isPeriodic;
        public byte isRational;
        public short reserved0;
        public int order;
        public byte hasKnots;
        public byte isClosed;
        public short reserved1;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct ZV_AttributeInfo
    {
        public int exists;
        public ZV_AttributeOwner owner;
        public ZV_StorageType storage;
        public ZV_AttributeOwner ownerCopy;
        public int count;
        public int tupleSize;
        public long totalValueCount;
        public ZV_AttributeTypeInfo typeInfo;
        public int reserved0;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct ZV_NodeInfo
    {
        public int id, parentId, nameHandle, type, isValid, cookCount, uniqueId, pathHandle, parmCount;
        public int intValueCount, floatValueCount, stringValueCount, choiceCount, childCount, inputCount;
        public int outputCount, reserved1;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct ZV_ParmInfo
    {
        public int id, parentId, childIndex;
        public ZV_ParmType type;
        public ZV_PrmScriptType scriptType;
        public int reserved0, size, hasChoices, choiceCount, nameHandle, labelHandle, templateNameHandle, reserved1;
        public byte minIsStrict, maxIsStrict, hasRangeMin, hasRangeMax;
        public float strictMin, strictMax, rangeMin, rangeMax;
        public byte hidden, disabled, spare, joinNext, labelNone, reserved2a, reserved2b, reserved2c;
        public int intValueStart, floatValueStart, stringValueStart, choiceStart, reserved3a, reserved3b;
        public int isInstanceChild, instanceNumber, instanceParmCount, instanceCount, firstInstanceNumber;
        public int rampKind, hideWhenHandle, disableWhenHandle, reserved5, tagCount;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct ZV_ParmChoiceInfo
    {
        public int parentId, labelHandle, tokenHandle;
    }

    public static class ZvNative
    {
        public const string Lib = "zorvan";

        public static byte[] Utf8(string text)
        {
            return Encoding.UTF8.GetBytes((text ?? "") + "\0");
        }

        public static IntPtr AllocUtf8(string text)
        {
            if (text == null)
                return IntPtr.Zero;
            byte[] bytes = Utf8(text);
            IntPtr block = Marshal.AllocHGlobal(bytes.Length);
            Marshal.Copy(bytes, 0, block, bytes.Length);
            return block;
        }

        [DllImport(Lib)] public static extern ZV_Result zvCreateSession(out int session);
        [DllImport(Lib)] public static extern ZV_Result zvCloseSession(uint session);
        [DllImport(Lib)] public static extern ZV_Result zvSetTimelineOptions(uint s, ref ZV_TimelineOptions o);
        [DllImport(Lib)] public static extern ZV_Result zvSetTime(uint s, double seconds);
        [DllImport(Lib)]
        public static extern ZV_Result zvCreateNode(uint s, int parent, byte[] type, byte[] name, byte cook, out int id);
        [DllImport(Lib)] public static extern ZV_Result zvDeleteNode(uint s, int node);
        [DllImport(Lib)] public static extern ZV_Result zvRenameNode(uint s, int node, byte[] name);
        [DllImport(Lib)]
        public static extern ZV_Result zvConnectNodeInput(uint s, int node, int input, int source, int output);
        [DllImport(Lib)] public static extern ZV_Result zvSetNodeDisplay(uint s, int node, byte on);
        [DllImport(Lib)] public static extern ZV_Result zvGetStatusStringBufLength(uint s, ZV_StatusType t, int verbosity,
            out int n);
        [DllImport(Lib)]
        public static extern ZV_Result zvGetStatusString(uint s, ZV_StatusType t, byte[] buffer, int size);
        [DllImport(Lib)] public static extern ZV_Result zvGetStringBufLength(uint s, int handle, out int n);
        [DllImport(Lib)] public static extern ZV_Result zvGetString(uint s, int handle, byte[] buffer, int size);
        [DllImport(Lib)] public static extern ZV_Result zvGetNodeInfo(uint s, int node, out ZV_NodeInfo info);
        [DllImport(Lib)]
        public static extern ZV_Result zvComposeChildNodeList(uint s, int parent, int typeMask, int flagMask,
            byte recursive, out int count);
        [DllImport(Lib)]
        public static extern ZV_Result zvGetComposedChildNodeList(uint s, int parent, int[] ids, int count);
        [DllImport(Lib)] public static extern ZV_Result zvGetGraphStringBufLength(uint s, out int n);
        [DllImport(Lib)] public static extern ZV_Result zvGetGraphString(uint s, byte[] buffer, int size);
        [DllImport(Lib)]
        public static extern ZV_Result zvGetParameters(uint s, int node, [Out] ZV_ParmInfo[] infos, int start,
            int count);
        [DllImport(Lib)]
        public static extern ZV_Result zvGetParmChoiceLists(uint s, int node, [Out] ZV_ParmChoiceInfo[] choices,
            int start, int count);
        [DllImport(Lib)]
        public static extern ZV_Result zvSetParmIntValues(uint s, int node, int[] values, int start, int length);
        [DllImport(Lib)]
        public static extern ZV_Result zvSetParmFloatValues(uint s, int node, float[] values, int start, int length);
        [DllImport(Lib)]
        public static extern ZV_Result zvSetParmStringValue(uint s, int node, byte[] value, int parm, int component);
        [DllImport(Lib)]
        public static extern ZV_Result zvSetParmExpression(uint s, int node, byte[] expression, int parm,
            int component);
        [DllImport(Lib)]
        public static extern ZV_Result zvSetAnimCurveEx(uint s, int node, int parm, int component,
            ZV_KeyframeEx[] keys, int count);
        [DllImport(Lib)] public static extern ZV_KeyframeEx zvKeyframeEx_Create();
        [DllImport(Lib)]
        public static extern ZV_Result zvCreateInputNode(uint s, int parent, out int id, byte[] name);
        [DllImport(Lib)] public static extern ZV_Result zvSetPartInfo(uint s, int node, int part, ref ZV_PartInfo p);
        [DllImport(Lib)]
        public static extern ZV_Result zvSetFaceCounts(uint s, int node, int part, int[] v, int start, int length);
        [DllImport(Lib)]
        public static extern ZV_Result zvSetVertexList(uint s, int node, int part, int[] v, int start, int length);
        [DllImport(Lib)] public static extern ZV_Result zvSetCurveInfo(uint s, int node, int part, ref ZV_CurveInfo c);
        [DllImport(Lib)]
        public static extern ZV_Result zvSetCurveCounts(uint s, int node, int part, int[] v, int start, int length);
        [DllImport(Lib)]
        public static extern ZV_Result zvSetCurveOrders(uint s, int node, int part, int[] v, int start, int length);
        [DllImport(Lib)]
        public static extern ZV_Result zvSetCurveKnots(uint s, int node, int part, float[] v, int start, int length);
        [DllImport(Lib)]
        public static extern ZV_Result zvAddAttribute(uint s, int node, int part, byte[] name, ref ZV_AttributeInfo a);
        [DllImport(Lib)]
        public static extern ZV_Result zvSetAttributeFloatData(uint s, int node, int part, byte[] name,
            ref ZV_AttributeInfo a, float[] v, int start, int length);
        [DllImport(Lib)]
        public static extern ZV_Result zvSetAttributeFloat64Data(uint s, int node, int part, byte[] name,
            ref ZV_AttributeInfo a, double[] v, int start, int length);
        [DllImport(Lib)]
        public static extern ZV_Result zvSetAttributeIntData(uint s, int node, int part, byte[] name,
            ref ZV_AttributeInfo a, int[] v, int start, int length);
        [DllImport(Lib)]
        public static extern ZV_Result zvSetAttributeInt64Data(uint s, int node, int part, byte[] name,
            ref ZV_AttributeInfo a, long[] v, int start, int length);
        [DllImport(Lib)]
        public static extern ZV_Result zvSetAttributeStringData(uint s, int node, int part, byte[] name,
            ref ZV_AttributeInfo a, IntPtr[] v, int start, int length);
        [DllImport(Lib)]
        public static extern ZV_Result zvAddGroup(uint s, int node, int part, ZV_GroupType type, byte[] name);
        [DllImport(Lib)]
        public static extern ZV_Result zvSetGroupMembership(uint s, int node, int part, ZV_GroupType type,
            byte[] name, int[] v, int start, int length);
        [DllImport(Lib)] public static extern ZV_Result zvCommitGeo(uint s, int node);
        [DllImport(Lib)]
        public static extern ZV_Result zvAddSpareParm(uint s, int node, IntPtr template, int parent, out int id);

        public static string Text(uint session, int handle)
        {
            int length;
            if (zvGetStringBufLength(session, handle, out length) != ZV_Result.SUCCESS || length <= 0)
                return "";
            var buffer = new byte[length];
            zvGetString(session, handle, buffer, length);
            int end = Array.IndexOf(buffer, (byte)0);
            return Encoding.UTF8.GetString(buffer, 0, end < 0 ? length : end);
        }
    }
}
