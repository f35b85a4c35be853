/*
 * Holds the C# helper code for generated components as text, and picks a class name that does not
 * clash with it. The helpers are split into blocks for error checks, string components, input
 * nodes, spare parameters and geometry; the emitter's needs flags in cs_body.cpp follow the same
 * division. The later blocks call Check, so they can't be used without the first one. Names
 * declared in the blocks are also kept in a set, against which csClassName tests a scene's name,
 * so the text and the set have to be changed together.
 */
#include "codegen/cs_runtime.h"

#include "codegen/literals.h"

namespace codegen {

namespace runtime {

const char* const kCsHelpersBegin = R"cs(
    // Calls that the managed node API has no call for, made over ZvNative. They are private to the component
    // so that several generated scenes live in one project; failures go to ZvSession.Errors as with ZvNode.
    private static bool Check(ZvNode node, ZV_Result result, string what)
    {
        if (result == ZV_Result.SUCCESS)
            return true;
        string status = node.Session.StatusString(ZV_StatusType.CALL_RESULT);
        node.Session.Errors.Add(node.Path + ": " + what + " \u2014 " + result +
            (string.IsNullOrEmpty(status) ? "" : ": " + status));
        return false;
    }
)cs";

// appendParmItems writes calls to this method for string components with an index above 0, as
// statements of their own. The parameter is looked up by name first, because the native call wants
// its id. If the lookup gives null, an error is recorded and the native call is left out. A
// failing native call is recorded through Check. In both cases the node is returned and the
// generated code goes on. The argument order of node, name, component and value has to match the
// text that appendParmItems puts together.
const char* const kCsHelpersString = R"cs(
    // A component of a string parameter; ZvNode.Set sets the first one.
    private static ZvNode SetString(ZvNode node, string parm, int component, string value)
    {
        ZvParm p = node.Parm(parm);
        if (p == null)
            node.Session.Errors.Add(node.Path + ": no parameter '" + parm + "'");
        else
            Check(node, ZvNative.zvSetParmStringValue(node.Session.Id, node.Id, ZvNative.Utf8(value), p.Id,
                component), "set '" + parm + "'");
        return node;
    }
)cs";

// writeBody uses this call in place of Create for nodes marked as input, as the right-hand side of
// the variable's declaration. The native call returns only an id, which Session.Node turns into
// the ZvNode that the chained calls work on. Renaming comes last because it needs that node;
// without it, the name in the scene and the one in the engine would differ. If creation fails, the
// error is recorded against the network, there being no new node yet, and the default value of
// ZvNode is returned with no rename.
const char* const kCsHelpersInput = R"cs(
    // An input node made by zvCreateInputNode is a Null SOP for geometry given through the API. The engine
    // names it "input_" and the name; this gives it its own name back.
    private static ZvNode CreateInput(ZvNode network, string name)
    {
        int id;
        ZV_Result result = ZvNative.zvCreateInputNode(network.Session.Id, network.Id, out id, ZvNative.Utf8(name));
        if (!Check(network, result, "create input " + name))
            return default(ZvNode);
        ZvNode node = network.Session.Node(id);
        node.Rename(name);
        return node;
    }
)cs";

// SpareTemplate is passed by reference to native code, so the order, types and sizes of its fields
// are a binary contract. Its defaults array must have four entries; AddSpare always allocates four
// and drops further values. Unmanaged strings are listed in blocks as they are allocated, and
// finally frees them after the call, even if an exception comes first. Menu labels are read up to
// the number of tokens, with null pointers for missing ones. A parent folder has to exist already;
// if it is not found, an error is recorded and the parameter is added with parent -1.
const char* const kCsHelpersSpare = R"cs(
    // The whole ZV_SpareParmTemplate of zvAddSpareParm; ZvNode.AddFloatParm and its companions cover the simple
    // spare parameters. The defaults are an inline marshalled array rather than a fixed buffer, so no unsafe
    // context is needed.
    [StructLayout(LayoutKind.Sequential)]
    private struct SpareTemplate
    {
        public ZV_ParmType type;
        public IntPtr name;
        public IntPtr label;
        public int size;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 4)]
        public double[] defaults;
        public IntPtr stringDefault0;
        public IntPtr stringDefault1;
        public IntPtr stringDefault2;
        public IntPtr stringDefault3;
        public byte hasRange;
        public double min;
        public double max;
        public byte minIsStrict;
        public byte maxIsStrict;
        public int menuItemCount;
        public IntPtr menuItems;
        public IntPtr menuLabels;
        public ZV_PrmScriptType folderType;
        public byte joinNext;
        public byte labelNone;
        public IntPtr disableWhen;
        public IntPtr hideWhen;
    }

    [DllImport(ZvNative.Lib, EntryPoint = "zvAddSpareParm")]
    private static extern ZV_Result AddSpareParm(uint session, int node, ref SpareTemplate template, int parentId,
        out int parmId);

    // One spare parameter before it is added.
    private sealed class Spare
    {
        public readonly ZV_ParmType Type;
        public readonly string Name;
        public readonly string Label;
        public string Parent;
        public string DisableWhen;
        public string HideWhen;
        public int Size = 1;
        public double[] Defaults = new double[0];
        public string[] StringDefaults = new string[0];
        public bool HasRange;
        public bool MinStrict;
        public bool MaxStrict;
        public bool JoinNextFlag;
        public bool LabelNoneFlag;
        public double Min;
        public double Max;
        public string[] MenuTokens = new string[0];
        public string[] MenuLabels = new string[0];
        // INT (0) is a tab folder.
        public ZV_PrmScriptType FolderType = ZV_PrmScriptType.INT;

        public Spare(ZV_ParmType type, string name, string label = null)
        {
            Type = type;
            Name = name;
            Label = label;
        }

        public Spare WithSize(int n) { Size = n; return this; }
        public Spare WithDefaults(params double[] v) { Defaults = v; return this; }
        public Spare WithStringDefaults(params string[] v) { StringDefaults = v; return this; }

        public Spare WithRange(double min, double max, bool minStrict = false, bool maxStrict = false)
        {
            HasRange = true;
            Min = min;
            Max = max;
            MinStrict = minStrict;
            MaxStrict = maxStrict;
            return this;
        }

        // The parameter's value is the index of the chosen item.
        public Spare WithMenu(string[] tokens, string[] labels)
        {
            MenuTokens = tokens;
            MenuLabels = labels;
            return this;
        }

        public Spare WithFolder(ZV_PrmScriptType type) { FolderType = type; return this; }
        // The folder, by name, that the parameter goes into; otherwise the root.
        public Spare WithParent(string folder) { Parent = folder; return this; }
        public Spare JoinNext() { JoinNextFlag = true; return this; }
        public Spare LabelNone() { LabelNoneFlag = true; return this; }
        public Spare WithDisableWhen(string c) { DisableWhen = c; return this; }
        public Spare WithHideWhen(string c) { HideWhen = c; return this; }
    }

    private static ZvNode AddSpare(ZvNode node, Spare s)
    {
        var blocks = new List<IntPtr>();
        Func<string, IntPtr> text = t =>
        {
            IntPtr p = ZvNative.AllocUtf8(t);
            if (p != IntPtr.Zero)
                blocks.Add(p);
            return p;
        };
        Func<string[], int, IntPtr> texts = (items, count) =>
        {
            IntPtr array = Marshal.AllocHGlobal(IntPtr.Size * count);
            blocks.Add(array);
            for (int k = 0; k < count; k++)
                Marshal.WriteIntPtr(array, k * IntPtr.Size, k < items.Length ? text(items[k]) : IntPtr.Zero);
            return array;
        };
        try
        {
            var t = new SpareTemplate();
            t.type = s.Type;
            t.name = text(s.Name);
            t.label = text(s.Label);
            t.disableWhen = text(s.DisableWhen);
            t.hideWhen = text(s.HideWhen);
            t.size = s.Size;
            t.defaults = new double[4];
            for (int k = 0; k < s.Defaults.Length && k < 4; k++)
                t.defaults[k] = s.Defaults[k];
            t.stringDefault0 = s.StringDefaults.Length > 0 ? text(s.StringDefaults[0]) : IntPtr.Zero;
            t.stringDefault1 = s.StringDefaults.Length > 1 ? text(s.StringDefaults[1]) : IntPtr.Zero;
            t.stringDefault2 = s.StringDefaults.Length > 2 ? text(s.StringDefaults[2]) : IntPtr.Zero;
            t.stringDefault3 = s.StringDefaults.Length > 3 ? text(s.StringDefaults[3]) : IntPtr.Zero;
            t.hasRange = (byte)(s.HasRange ? 1 : 0);
            t.min = s.Min;
            t.max = s.Max;
            t.minIsStrict = (byte)(s.MinStrict ? 1 : 0);
            t.maxIsStrict = (byte)(s.MaxStrict ? 1 : 0);
            t.folderType = s.FolderType;
            t.joinNext = (byte)(s.JoinNextFlag ? 1 : 0);
            t.labelNone = (byte)(s.LabelNoneFlag ? 1 : 0);
            if (s.MenuTokens.Length > 0)
            {
                t.menuItemCount = s.MenuTokens.Length;
                t.menuItems = texts(s.MenuTokens, s.MenuTokens.Length);
                t.menuLabels = texts(s.MenuLabels, s.MenuTokens.Length);
            }
            int parent = -1;
            if (s.Parent != null)
            {
                foreach (ZvParm p in node.Parms)
                {
                    if (p.Type == ZV_ParmType.FOLDER && p.Name == s.Parent)
                        parent = p.Id;
                }
                if (parent < 0)
                    node.Session.Errors.Add(node.Path + ": no folder " + s.Parent + " for " + s.Name);
            }
            int parmId;
            Check(node, AddSpareParm(node.Session.Id, node.Id, ref t, parent, out parmId),
                "add parameter '" + s.Name + "'");
        }
        finally
        {
            foreach (IntPtr block in blocks)
                Marshal.FreeHGlobal(block);
        }
        return node;
    }
)cs";

// Mesh or Curves must run before Group, which sizes its arrays from the counts that BeginPart
// stores. With 5 points, a point group of 0 and 3 becomes 1, 0, 0, 1, 0, and numbers out of range
// are ignored. Edge groups are passed as pairs, so 0, 1, 1, 2 counts as two edges. An attribute's
// element count is values divided by size: 12 values of size 3 make 4. Its data is sent only if
// adding it succeeded. A single curve order goes into the curve info, several are sent separately.
const char* const kCsHelpersGeometry = R"cs(
    // The geometry of a locked SOP, built with zvSetPartInfo through zvCommitGeo as one part. The vertex list
    // gives the point of each vertex, face after face. Coordinates are in the engine's own space; the
    // ZorvanGraph component converts them to Unity's when it reads the geometry.
    private sealed class Geometry
    {
        private readonly ZvNode m_node;
        private int m_points;
        private int m_prims;

        public Geometry(ZvNode node)
        {
            m_node = node;
        }

        private uint S { get { return m_node.Session.Id; } }

        private void BeginPart(ZV_PartInfo part)
        {
            m_points = part.pointCount;
            m_prims = part.faceCount;
            Check(m_node, ZvNative.zvSetPartInfo(S, m_node.Id, 0, ref part), "zvSetPartInfo");
        }

        public Geometry Mesh(int points, int[] faceCounts, int[] vertices)
        {
            var part = new ZV_PartInfo();
            part.type = ZV_PartType.MESH;
            part.pointCount = points;
            part.vertexCount = vertices.Length;
            part.faceCount = faceCounts.Length;
            BeginPart(part);
            if (faceCounts.Length > 0)
                Check(m_node, ZvNative.zvSetFaceCounts(S, m_node.Id, 0, faceCounts, 0, faceCounts.Length),
                    "face counts");
            if (vertices.Length > 0)
                Check(m_node, ZvNative.zvSetVertexList(S, m_node.Id, 0, vertices, 0, vertices.Length),
                    "vertex list");
            return this;
        }

        // Curves of one type. The orders are one for all curves or one per curve and are not used by linear
        // curves; the knots are those of open NURBS curves.
        public Geometry Curves(ZV_CurveType type, int points, int[] curveCounts, int[] vertices, int[] orders,
            bool closed, float[] knots = null)
        {
            if (knots == null)
                knots = new float[0];
            var part = new ZV_PartInfo();
            part.type = ZV_PartType.CURVE;
            part.pointCount = points;
            part.vertexCount = vertices.Length;
            part.faceCount = curveCounts.Length;
            BeginPart(part);
            var info = new ZV_CurveInfo();
            info.curveType = type;
            info.curveCount = curveCounts.Length;
            info.vertexCount = vertices.Length;
            info.knotCount = knots.Length;
            info.order = orders.Length == 1 ? orders[0] : 0;
            info.hasKnots = (byte)(knots.Length > 0 ? 1 : 0);
            info.isClosed = (byte)(closed ? 1 : 0);
            Check(m_node, ZvNative.zvSetCurveInfo(S, m_node.Id, 0, ref info), "curves");
            Check(m_node, ZvNative.zvSetCurveCounts(S, m_node.Id, 0, curveCounts, 0, curveCounts.Length),
                "curve counts");
            if (orders.Length > 1)
                Check(m_node, ZvNative.zvSetCurveOrders(S, m_node.Id, 0, orders, 0, orders.Length), "curve orders");
            if (knots.Length > 0)
                Check(m_node, ZvNative.zvSetCurveKnots(S, m_node.Id, 0, knots, 0, knots.Length), "curve knots");
            if (vertices.Length > 0)
                Check(m_node, ZvNative.zvSetVertexList(S, m_node.Id, 0, vertices, 0, vertices.Length),
                    "vertex list");
            return this;
        }

        private bool Add(ZV_AttributeOwner owner, string name, int size, ZV_AttributeTypeInfo typeInfo,
            ZV_StorageType storage, int valueCount, out ZV_AttributeInfo info)
        {
            info = new ZV_AttributeInfo();
            info.exists = 1;
            info.owner = owner;
            info.storage = storage;
            info.tupleSize = size;
            info.count = size > 0 ? valueCount / size : 0;
            info.typeInfo = typeInfo;
            return Check(m_node, ZvNative.zvAddAttribute(S, m_node.Id, 0, ZvNative.Utf8(name), ref info),
                "add attribute " + name);
        }

        // An attribute takes size numbers per element, the elements of the owner one after another.
        public Geometry Float(ZV_AttributeOwner owner, string name, int size, ZV_AttributeTypeInfo typeInfo,
            params float[] values)
        {
            ZV_AttributeInfo info;
            if (Add(owner, name, size, typeInfo, ZV_StorageType.FLOAT, values.Length, out info))
                Check(m_node, ZvNative.zvSetAttributeFloatData(S, m_node.Id, 0, ZvNative.Utf8(name), ref info, values,
                    0, info.count), name);
            return this;
        }

        public Geometry Float64(ZV_AttributeOwner owner, string name, int size, ZV_AttributeTypeInfo typeInfo,
            params double[] values)
        {
            ZV_AttributeInfo info;
            if (Add(owner, name, size, typeInfo, ZV_StorageType.FLOAT64, values.Length, out info))
                Check(m_node, ZvNative.zvSetAttributeFloat64Data(S, m_node.Id, 0, ZvNative.Utf8(name), ref info,
                    values, 0, info.count), name);
            return this;
        }

        public Geometry Int(ZV_AttributeOwner owner, string name, int size, ZV_AttributeTypeInfo typeInfo,
            params int[] values)
        {
            ZV_AttributeInfo info;
            if (Add(owner, name, size, typeInfo, ZV_StorageType.INT, values.Length, out info))
                Check(m_node, ZvNative.zvSetAttributeIntData(S, m_node.Id, 0, ZvNative.Utf8(name), ref info, values,
                    0, info.count), name);
            return this;
        }

        public Geometry Int64(ZV_AttributeOwner owner, string name, int size, ZV_AttributeTypeInfo typeInfo,
            params long[] values)
        {
            ZV_AttributeInfo info;
            if (Add(owner, name, size, typeInfo, ZV_StorageType.INT64, values.Length, out info))
                Check(m_node, ZvNative.zvSetAttributeInt64Data(S, m_node.Id, 0, ZvNative.Utf8(name), ref info, values,
                    0, info.count), name);
            return this;
        }

        public Geometry String(ZV_AttributeOwner owner, string name, int size, params string[] values)
        {
            ZV_AttributeInfo info;
            if (!Add(owner, name, size, ZV_AttributeTypeInfo.INVALID, ZV_StorageType.STRING, values.Length,
                    out info))
                return this;
            var texts = new IntPtr[values.Length];
            try
            {
                for (int k = 0; k < values.Length; k++)
                    texts[k] = ZvNative.AllocUtf8(values[k]);
                Check(m_node, ZvNative.zvSetAttributeStringData(S, m_node.Id, 0, ZvNative.Utf8(name), ref info, texts,
                    0, info.count), name);
            }
            finally
            {
                foreach (IntPtr text in texts)
                {
                    if (text != IntPtr.Zero)
                        Marshal.FreeHGlobal(text);
                }
            }
            return this;
        }

        // A point or primitive group gives its element numbers, an edge group pairs of point numbers.
        public Geometry Group(ZV_GroupType type, string name, params int[] elements)
        {
            byte[] bytes = ZvNative.Utf8(name);
            if (!Check(m_node, ZvNative.zvAddGroup(S, m_node.Id, 0, type, bytes), "group " + name))
                return this;
            if (type == ZV_GroupType.EDGE)
            {
                Check(m_node, ZvNative.zvSetGroupMembership(S, m_node.Id, 0, type, bytes, elements, 0,
                    elements.Length / 2), "group " + name);
                return this;
            }
            var members = new int[type == ZV_GroupType.POINT ? m_points : m_prims];
            foreach (int e in elements)
            {
                if (e >= 0 && e < members.Length)
                    members[e] = 1;
            }
            Check(m_node, ZvNative.zvSetGroupMembership(S, m_node.Id, 0, type, bytes, members, 0, members.Length),
                "group " + name);
            return this;
        }

        // Builds the geometry and locks the node with it.
        public ZvNode Commit()
        {
            Check(m_node, ZvNative.zvCommitGeo(S, m_node.Id), "zvCommitGeo");
            return m_node;
        }
    }
)cs";

const char* const kCsHelpersEnd = "";

}  // namespace runtime

// Names that a generated component class must not take. The set is built on the first call and
// then lives as long as the program, so the returned reference stays valid and callers share one
// copy. Lookups are by exact spelling, including case. The order of the entries has no meaning,
// and an entry listed twice would do no harm.
const std::unordered_set<std::string>& csFrameNames() {
    // The entries come from several places: namespaces and their parts, types of the node API,
    // attributes and types of .NET and Unity, the helper methods and nested classes of the blocks
    // above, and members of those classes such as WithRange or BeginPart. C# does not allow a
    // member to have the name of its enclosing class, so a component called Check could not
    // contain the Check helper. A class named List or Marshal would hide the library type inside
    // its own body. A helper that is added or renamed above needs its name here too.
    static const std::unordered_set<std::string> names = {"Zorvan",
                                                          "UnityEngine",
                                                          "System",
                                                          "ZorvanGraph",
                                                          "ZorvanGraphBuilder",
                                                          "ZvSession",
                                                          "ZvNode",
                                                          "ZvParm",
                                                          "ZvNative",
                                                          "ZvKey",
                                                          "BuildGraph",
                                                          "Native",
                                                          "Collections",
                                                          "Generic",
                                                          "Runtime",
                                                          "InteropServices",
                                                          "AddComponentMenu",
                                                          "RequireComponent",
                                                          "Check",
                                                          "SetString",
                                                          "CreateInput",
                                                          "SpareTemplate",
                                                          "AddSpareParm",
                                                          "Spare",
                                                          "AddSpare",
                                                          "Geometry",
                                                          "StructLayout",
                                                          "LayoutKind",
                                                          "MarshalAs",
                                                          "UnmanagedType",
                                                          "DllImport",
                                                          "IntPtr",
                                                          "List",
                                                          "Func",
                                                          "Marshal",
                                                          "Type",
                                                          "Name",
                                                          "Label",
                                                          "Parent",
                                                          "DisableWhen",
                                                          "HideWhen",
                                                          "Size",
                                                          "Defaults",
                                                          "StringDefaults",
                                                          "HasRange",
                                                          "MinStrict",
                                                          "MaxStrict",
                                                          "JoinNextFlag",
                                                          "LabelNoneFlag",
                                                          "Min",
                                                          "Max",
                                                          "MenuTokens",
                                                          "MenuLabels",
                                                          "FolderType",
                                                          "WithSize",
                                                          "WithDefaults",
                                                          "WithStringDefaults",
                                                          "WithRange",
                                                          "WithMenu",
                                                          "WithFolder",
                                                          "WithParent",
                                                          "JoinNext",
                                                          "LabelNone",
                                                          "WithDisableWhen",
                                                          "WithHideWhen",
                                                          "S",
                                                          "BeginPart",
                                                          "Mesh",
                                                          "Curves",
                                                          "Add",
                                                          "SizeConst",
                                                          "EntryPoint",
                                                          "Float",
                                                          "Float64",
                                                          "Int",
                                                          "Int64",
                                                          "String",
                                                          "Group",
                                                          "Commit"};
    return names;
}

// Gives the class name for a scene. If pascalSceneName yields Geometry, which is also a nested
// helper class, the result is GeometryScene; a name that is not in the set, such as Castle, comes
// back unchanged. Only names in the set are avoided. Two scenes whose names convert to the same
// text get the same class name, so uniqueness between scenes has to be settled by the caller.
std::string csClassName(const std::string& sceneName) {
    std::string name = pascalSceneName(sceneName);
    // The test is made on the converted name and not on the scene's own, because only the
    // converted one appears in the C# source.
    if (csFrameNames().count(name)) {
        // One suffix is enough: no entry of the set ends in Scene, so the longer name can't be
        // reserved again. An entry with that ending would break this.
        name += "Scene";
    }
    return name;
}

}  // namespace codegen
