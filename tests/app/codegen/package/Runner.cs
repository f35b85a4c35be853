// Runs the generated component of the assembly (the one the argument names, when there are several) into a
// new session: "E " and each error, "L " and the layout of its spare template when it has one, then "@@@"
// and the graph document.
using System;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Text;
using Zorvan;
using Zorvan.Native;

public static class Runner
{
    public static int Main(string[] args)
    {
        Type builder = null;
        foreach (Type type in Assembly.GetExecutingAssembly().GetTypes())
        {
            if (type.IsSubclassOf(typeof(ZorvanGraphBuilder)) && (args.Length == 0 || type.Name == args[0]))
                builder = type;
        }
        if (builder == null)
            return 3;
        Type spare = builder.GetNestedType("SpareTemplate", BindingFlags.NonPublic);
        if (spare != null)
        {
            var layout = new StringBuilder("L " + Marshal.SizeOf(spare));
            foreach (FieldInfo field in spare.GetFields())
                layout.Append(" " + field.Name + "=" + Marshal.OffsetOf(spare, field.Name));
            Console.WriteLine(layout);
        }
        int id;
        ZvNative.zvCreateSession(out id);
        var session = new ZvSession((uint)id);
        ((ZorvanGraphBuilder)Activator.CreateInstance(builder)).BuildGraph(session);
        foreach (string error in session.Errors)
            Console.WriteLine("E " + error);
        int length;
        ZvNative.zvGetGraphStringBufLength(session.Id, out length);
        var buffer = new byte[Math.Max(length, 1)];
        ZvNative.zvGetGraphString(session.Id, buffer, buffer.Length);
        int end = Array.IndexOf(buffer, (byte)0);
        Console.WriteLine("@@@" + Encoding.UTF8.GetString(buffer, 0, end < 0 ? buffer.Length : end));
        ZvNative.zvCloseSession(session.Id);
        return 0;
    }
}
