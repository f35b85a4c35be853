// Stand-in for the managed classes of the Zorvan Unity package in tests, over the real libzorvan.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Text;
using Zorvan.Native;

namespace Zorvan.Native
{
    [StructLayout(LayoutKind.Sequential)]
    public struct ZV_SpareParmTemplate
    {
        public ZV_ParmType type;
        public IntPtr name;
        public IntPtr label;
        public int size;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 4)]
        public double[] defaults;
        public IntPtr stringDefault0, stringDefault1, stringDefault2, stringDefault3;
        public byte hasRange;
        public double min, max;
        public byte minIsStrict, maxIsStrict;
        public int menuItemCount;
        public IntPtr menuItems, menuLabels;
        public ZV_PrmScriptType folderType;
        public byte joinNext, labelNone;
        public IntPtr disableWhen, hideWhen;
    }

    public static class ZvSpareBinding
    {
        [DllImport(ZvNative.Lib, EntryPoint = "zvAddSpareParm")]
        public static extern ZV_Result Add(uint s, int node, ref ZV_SpareParmTemplate t, int parent, out int id);
    }
}

namespace Zorvan
{
    public sealed class ZvSession
    {
        public readonly List<string> Errors = new List<string>();
        public uint Id { get; private set; }

        public ZvSession(uint id)
        {
            Id = id;
        }

        public ZvNode Root { get { return new ZvNode(this, 0); } }

        public ZvNode Node(int id)
        {
            return new ZvNode(this, id);
        }

        public string StatusString(ZV_StatusType type)
        {
            int length;
            if (ZvNative.zvGetStatusStringBufLength(Id, type, 2, out length) != ZV_Result.SUCCESS || length <= 0)
                return "";
            var buffer = new byte[length];
            ZvNative.zvGetStatusString(Id, type, buffer, length);
            int end = Array.IndexOf(buffer, (byte)0);
            return Encoding.UTF8.GetString(buffer, 0, end < 0 ? length : end);
        }

        public void Clear()
        {
            int count;
            ZvNative.zvComposeChildNodeList(Id, 0, 0, 0x4000, 0, out count);
            var ids = new int[Math.Max(count, 0)];
            ZvNative.zvGetComposedChildNodeList(Id, 0, ids, ids.Length);
            foreach (int id in ids)
                ZvNative.zvDeleteNode(Id, id);
        }

        public ZV_TimelineOptions Timeline
        {
            set { ZvNative.zvSetTimelineOptions(Id, ref value); }
        }

        public double Time
        {
            set { ZvNative.zvSetTime(Id, value); }
        }

        internal void Report(ZvNode node, ZV_Result result, string what)
        {
            if (result == ZV_Result.SUCCESS)
                return;
            string status = StatusString(ZV_StatusType.CALL_RESULT);
            Errors.Add(node.Path + ": " + what + " \u2014 " + result + (status.Length > 0 ? ": " + status : ""));
        }
    }

    public sealed class ZvParm
    {
        public int Id;
        public ZV_ParmType Type;
        public string Name;
        public ZV_ParmInfo Info;
    }

    public sealed class ZvKey
    {
        public ZV_KeyframeEx Record;

        public ZvKey(double time, double value)
        {
            Record = ZvNative.zvKeyframeEx_Create();
            Record.autoSlope = 0;
            Record.time = time;
            Record.value = value;
            Record.inValue = value;
        }

        public ZvKey Slope(double v) { Record.slope = v; return this; }
        public ZvKey Accel(double v) { Record.accel = v; return this; }
        public ZvKey InValue(double v) { Record.inValue = v; Record.tieValue = 0; return this; }
        public ZvKey InSlope(double v) { Record.inSlope = v; Record.tieSlope = 0; return this; }
        public ZvKey InAccel(double v) { Record.inAccel = v; Record.tieAccel = 0; return this; }
        public ZvKey AutoSlope() { Record.autoSlope = 1; return this; }

        public ZvKey Fn(ZV_KeyframeFunction function, double parameter = 1)
        {
            Record.function = function;
            Record.functionParameter = parameter;
            return this;
        }
    }

    public sealed class ZvNode
    {
        public readonly ZvSession Session;
        public readonly int Id;

        public ZvNode(ZvSession session, int id)
        {
            Session = session;
            Id = id;
        }

        private uint S { get { return Session.Id; } }

        public string Path
        {
            get
            {
                if (Id == 0)
                    return "/obj";
                ZV_NodeInfo info;
                return ZvNative.zvGetNodeInfo(S, Id, out info) == ZV_Result.SUCCESS
                    ? ZvNative.Text(S, info.pathHandle) : "(node " + Id + ")";
            }
        }

        public IEnumerable<ZvParm> Parms
        {
            get
            {
                ZV_NodeInfo info;
                if (ZvNative.zvGetNodeInfo(S, Id, out info) != ZV_Result.SUCCESS || info.parmCount <= 0)
                    return new ZvParm[0];
                var infos = new ZV_ParmInfo[info.parmCount];
                ZvNative.zvGetParameters(S, Id, infos, 0, infos.Length);
                var parms = new List<ZvParm>();
                foreach (ZV_ParmInfo p in infos)
                    parms.Add(new ZvParm { Id = p.id, Type = p.type, Name = ZvNative.Text(S, p.nameHandle), Info = p });
                return parms;
            }
        }

        public ZvParm Parm(string name)
        {
            foreach (ZvParm p in Parms)
            {
                if (p.Name == name)
                    return p;
            }
            return null;
        }

        public ZvNode Rename(string name)
        {
            Session.Report(this, ZvNative.zvRenameNode(S, Id, ZvNative.Utf8(name)), "rename to " + name);
            return this;
        }

        public ZvNode Create(string type, string name)
        {
            int id;
            ZV_Result result = ZvNative.zvCreateNode(S, Id, ZvNative.Utf8(type), ZvNative.Utf8(name), 0, out id);
            Session.Report(this, result, "create " + name);
            return new ZvNode(Session, result == ZV_Result.SUCCESS ? id : -1);
        }

        public ZvNode Display(bool on = true)
        {
            Session.Report(this, ZvNative.zvSetNodeDisplay(S, Id, (byte)(on ? 1 : 0)), "display");
            return this;
        }

        public ZvNode SetComponent(string parm, int component, double value)
        {
            ZvParm p = Parm(parm);
            if (p == null || component >= p.Info.size)
            {
                Session.Errors.Add(Path + ": no component " + component + " of '" + parm + "'");
                return this;
            }
            if (p.Info.floatValueStart >= 0)
                Session.Report(this, ZvNative.zvSetParmFloatValues(S, Id, new[] { (float)value },
                    p.Info.floatValueStart + component, 1), "set '" + parm + "'");
            else if (p.Info.intValueStart >= 0)
                Session.Report(this, ZvNative.zvSetParmIntValues(S, Id, new[] { (int)value },
                    p.Info.intValueStart + component, 1), "set '" + parm + "'");
            else
                Session.Errors.Add(Path + ": '" + parm + "' holds no number");
            return this;
        }

        public ZvNode Set(string parm, params double[] values)
        {
            for (int i = 0; i < values.Length; i++)
                SetComponent(parm, i, values[i]);
            return this;
        }

        public ZvNode Set(string parm, bool value)
        {
            return SetComponent(parm, 0, value ? 1 : 0);
        }

        public ZvNode Set(string parm, string value)
        {
            ZvParm p = Parm(parm);
            if (p == null)
            {
                Session.Errors.Add(Path + ": no parameter '" + parm + "'");
                return this;
            }
            if (p.Info.stringValueStart < 0 && p.Info.hasChoices != 0)
            {
                var choices = new ZV_ParmChoiceInfo[p.Info.choiceCount];
                ZvNative.zvGetParmChoiceLists(S, Id, choices, p.Info.choiceStart, choices.Length);
                for (int i = 0; i < choices.Length; i++)
                {
                    if (ZvNative.Text(S, choices[i].tokenHandle) == value)
                        return SetComponent(parm, 0, i);
                }
            }
            Session.Report(this, ZvNative.zvSetParmStringValue(S, Id, ZvNative.Utf8(value), p.Id, 0),
                "set '" + parm + "'");
            return this;
        }

        public ZvNode Input(int input, ZvNode source, int output = 0)
        {
            Session.Report(this, ZvNative.zvConnectNodeInput(S, Id, input, source.Id, output), "input " + input);
            return this;
        }

        public ZvNode SubnetInput(int input)
        {
            int count;
            ZvNative.zvComposeChildNodeList(S, Id, 0, 0x8000, 0, out count);
            var ids = new int[Math.Max(count, 0)];
            ZvNative.zvGetComposedChildNodeList(S, Id, ids, ids.Length);
            foreach (int id in ids)
            {
                ZV_NodeInfo info;
                if (ZvNative.zvGetNodeInfo(S, id, out info) == ZV_Result.SUCCESS &&
                    ZvNative.Text(S, info.nameHandle) == input.ToString())
                    return new ZvNode(Session, id);
            }
            Session.Errors.Add(Path + ": no subnet input " + input);
            return new ZvNode(Session, -1);
        }

        public ZvNode Keys(string parm, int component, params ZvKey[] keys)
        {
            ZvParm p = Parm(parm);
            var records = new ZV_KeyframeEx[keys.Length];
            for (int i = 0; i < keys.Length; i++)
                records[i] = keys[i].Record;
            Session.Report(this, ZvNative.zvSetAnimCurveEx(S, Id, p == null ? -1 : p.Id, component, records,
                records.Length), "keys of '" + parm + "'");
            return this;
        }

        public ZvNode ExprComponent(string parm, int component, string expression)
        {
            ZvParm p = Parm(parm);
            Session.Report(this, ZvNative.zvSetParmExpression(S, Id, ZvNative.Utf8(expression), p == null ? -1 : p.Id,
                component), "expression of '" + parm + "'");
            return this;
        }

        public ZvNode Expr(string parm, params string[] expressions)
        {
            for (int i = 0; i < expressions.Length; i++)
            {
                if (expressions[i] != null)
                    ExprComponent(parm, i, expressions[i]);
            }
            return this;
        }

        private ZvNode AddParm(ZV_ParmType type, string name, string label, int size, double value, bool range,
            double min, double max, string[] tokens)
        {
            var blocks = new List<IntPtr>();
            try
            {
                var t = new ZV_SpareParmTemplate();
                t.type = type;
                t.name = ZvNative.AllocUtf8(name);
                blocks.Add(t.name);
                t.label = ZvNative.AllocUtf8(label);
                blocks.Add(t.label);
                t.size = size;
                t.defaults = new double[4];
                for (int i = 0; i < size && i < 4; i++)
                    t.defaults[i] = value;
                t.hasRange = (byte)(range ? 1 : 0);
                t.min = min;
                t.max = max;
                if (tokens.Length > 0)
                {
                    t.menuItemCount = tokens.Length;
                    t.menuItems = Marshal.AllocHGlobal(IntPtr.Size * tokens.Length);
                    blocks.Add(t.menuItems);
                    for (int i = 0; i < tokens.Length; i++)
                    {
                        IntPtr token = ZvNative.AllocUtf8(tokens[i]);
                        blocks.Add(token);
                        Marshal.WriteIntPtr(t.menuItems, i * IntPtr.Size, token);
                    }
                    t.menuLabels = t.menuItems;
                }
                int id;
                Session.Report(this, ZvSpareBinding.Add(S, Id, ref t, -1, out id), "add parameter '" + name + "'");
            }
            finally
            {
                foreach (IntPtr block in blocks)
                {
                    if (block != IntPtr.Zero)
                        Marshal.FreeHGlobal(block);
                }
            }
            return this;
        }

        public ZvNode AddFloatParm(string name, string label, double value, double min, double max, int size = 1)
        {
            return AddParm(ZV_ParmType.FLOAT, name, label, size, value, true, min, max, new string[0]);
        }

        public ZvNode AddIntParm(string name, string label, int value, int min, int max)
        {
            return AddParm(ZV_ParmType.INT, name, label, 1, value, true, min, max, new string[0]);
        }

        public ZvNode AddToggleParm(string name, string label, bool value)
        {
            return AddParm(ZV_ParmType.TOGGLE, name, label, 1, value ? 1 : 0, false, 0, 0, new string[0]);
        }

        public ZvNode AddMenuParm(string name, string label, int value, params string[] tokens)
        {
            return AddParm(ZV_ParmType.INT, name, label, 1, value, false, 0, 0, tokens);
        }
    }

    public class ZorvanGraph : UnityEngine.MonoBehaviour
    {
    }

    public abstract class ZorvanGraphBuilder : UnityEngine.MonoBehaviour
    {
        public abstract void BuildGraph(ZvSession session);
    }
}

namespace UnityEngine
{
    public class MonoBehaviour
    {
    }

    [AttributeUsage(AttributeTargets.Class)]
    public sealed class AddComponentMenu : Attribute
    {
        public AddComponentMenu(string path)
        {
        }
    }

    [AttributeUsage(AttributeTargets.Class)]
    public sealed class RequireComponent : Attribute
    {
        public RequireComponent(Type type)
        {
        }
    }
}
