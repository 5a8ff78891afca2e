// The exchange library for C#: P/Invoke over the C interface of tz37.h (tz37.dll on Windows,
// libtz37.so on Linux). One file with no dependency beyond the base class library, so that
// it builds for .NET Framework 4.x, Mono and current .NET alike: add it to a project, or
// build it into an assembly of its own (Tz37.Net.csproj).
//
// Strings cross as UTF-8, marshalled here by hand: .NET Framework has no UTF-8 string
// marshalling, and the strings the library gives out are only valid until its next call.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Text;

namespace Tz37 {

/// <summary>The status codes of the library, as tz37.h numbers them.</summary>
public enum Status {
  Ok = 0,
  IO = 1,
  BadArgument = 2,
  NoSuchEntity = 3,
  NoSuchField = 4,
  WrongKind = 5,
  Aborted = 6,
  NoMemory = 7,
}

/// <summary>The value a field holds.</summary>
public enum FieldType { Number = 1, Integer = 2, Text = 3 }

/// <summary>What a field holds (tz37.h's TZ37_ROLE_... values).</summary>
public enum FieldRole {
  Attribute = 0, X = 2, Y = 3, VectorX = 4, VectorY = 5, Length = 6, Ratio = 7, Scale = 8,
  Angle = 9, Value = 10, Code = 11, Colour = 12, Text = 13,
}

/// <summary>A failed call of the library: its status and its message.</summary>
[Serializable]
public class Tz37Exception : Exception {
  public Status Status { get; private set; }

  public Tz37Exception(Status status, string message) : base(message) { Status = status; }
}

/// <summary>A field of a kind: its name ("x1", "att.Col", "txt.st"), type and role.</summary>
public sealed class FieldInfo {
  public string Name { get; private set; }
  public FieldType Type { get; private set; }
  public FieldRole Role { get; private set; }

  internal FieldInfo(string name, FieldType type, FieldRole role) {
    Name = name;
    Type = type;
    Role = role;
  }

  public override string ToString() { return Name; }
}

/// <summary>The attribute block of an entity (tz37_attr), for <see cref="Model.Add"/>.</summary>
[StructLayout(LayoutKind.Sequential)]
public struct Attributes {
  public int IPNo, LGrp, Lay, Col, Ltp, Wid, Attr;
}

/// <summary>Owns one model of the library and frees it exactly once.</summary>
public sealed class ModelHandle : SafeHandle {
  public ModelHandle() : base(IntPtr.Zero, true) {}

  public override bool IsInvalid { get { return handle == IntPtr.Zero; } }

  protected override bool ReleaseHandle() {
    Native.tz37_model_free(handle);
    return true;
  }
}

/// <summary>
/// One drawing: the selection read from an exchange file, or built in code, and the queue of
/// host commands that <see cref="Save"/> writes. Not for use by two threads at once.
/// </summary>
public sealed class Model : IDisposable {
  readonly ModelHandle h;
  EntityList entities;

  /// <summary>An empty model, to build a drawing in code.</summary>
  public Model() {
    h = Native.tz37_model_new();
    if (h.IsInvalid) throw new OutOfMemoryException("tz37: no memory for a model");
  }

  /// <summary>Reads an exchange file (UTF-8 with a byte-order mark, UTF-16 with one, else
  /// the system's ANSI code page).</summary>
  /// <exception cref="Tz37Exception">The file is missing or cannot be read.</exception>
  public static Model Open(string path) {
    var m = new Model();
    try {
      m.Check(Native.tz37_read(m.h, Utf8.Bytes(path, "path")));
    } catch {
      m.Dispose();
      throw;
    }
    return m;
  }

  /// <summary>Reads an exchange file's bytes, as <see cref="Open"/> reads a file.</summary>
  public static Model FromBytes(byte[] data) {
    if (data == null) throw new ArgumentNullException("data");
    var m = new Model();
    try {
      m.Check(Native.tz37_read_memory(m.h, data, (UIntPtr)data.Length));
    } catch {
      m.Dispose();
      throw;
    }
    return m;
  }

  /// <summary>The library's version, for example "1.4.0".</summary>
  public static string Version {
    get {
      int abi;
      return Utf8.String(Native.tz37_version(out abi));
    }
  }

  /// <summary>A number given by a user (an argument), parsed strictly and in any culture:
  /// a sign, digits with at most one full stop, an optional exponent and nothing else; null
  /// for "", "1,5", "1e", "12abc", "nan", "inf", spaces or a value beyond a double.</summary>
  public static double? ParseNumber(string text) {
    if (text == null || text.IndexOf('\0') >= 0) return null;
    byte[] b;
    try {
      b = Utf8.Bytes(text, "text");
    } catch (ArgumentException) {
      return null;
    }
    double v;
    return Native.tz37_parse_number(b, out v) == 0 ? v : (double?)null;
  }

  /// <summary>The ABI number of the loaded library (1 for this binding).</summary>
  public static int AbiVersion {
    get {
      int abi;
      Native.tz37_version(out abi);
      return abi;
    }
  }

  /// <summary>The handle, for calls of tz37.h that this class does not wrap.</summary>
  public ModelHandle Handle { get { return h; } }

  public void Dispose() { h.Dispose(); }

  /// <summary>The number of entities (entries of the entity index).</summary>
  public int Count { get { return Native.tz37_entity_count(h); } }

  /// <summary>Entity <paramref name="index"/>, 0 to Count - 1.</summary>
  public Entity this[int index] {
    get {
      if (index < 0 || index >= Count) throw new ArgumentOutOfRangeException("index");
      return new Entity(this, index);
    }
  }

  /// <summary>The entities in index order; the list follows the model as it grows.</summary>
  public IReadOnlyList<Entity> Entities {
    get { return entities ?? (entities = new EntityList(this)); }
  }

  /// <summary>The number of block insertions, which no send can send back.</summary>
  public int BlockCount { get { return Native.tz37_block_count(h); } }

  /// <summary>The number of entities that a send of all would leave out.</summary>
  public int UnsendableCount { get { return Native.tz37_unsendable_count(h); } }

  /// <summary>The number of entities of a kind ("Line", "Text", ...).</summary>
  public int CountOf(string kind) { return Native.tz37_kind_count(h, KindNumber(kind)); }

  /// <summary>Whether the file was read as UTF-8; Save then writes UTF-8. Set it on a
  /// model built in code to keep every character.</summary>
  public bool MojiCode { get { return GetFlag("MojiCode"); } set { SetFlag("MojiCode", value); } }

  /// <summary>Whether line widths are sent.</summary>
  public bool WidF { get { return GetFlag("WidF"); } set { SetFlag("WidF", value); } }

  /// <summary>Whether the file held "bz".</summary>
  public bool Zusun { get { return GetFlag("Zusun"); } }

  /// <summary>Moves every entity by (dx, dy): the points, not the directions, lengths or
  /// angles.</summary>
  public void Move(double dx, double dy) { Check(Native.tz37_move(h, dx, dy)); }

  /// <summary>
  /// Replaces the host's selection with the entities that <paramref name="keep"/> chooses:
  /// "hd", then those entities, polylines whole (tz37_replace_kept). Save afterwards.
  /// <paramref name="keep"/> is asked for every entity before anything is sent.
  /// </summary>
  /// <returns>true; false when Escape interrupted the send: the output then holds no "hd"
  /// and no entity, and is still to be saved so that the host finds no stale records.</returns>
  public bool Replace(Func<Entity, bool> keep) {
    return Sent(Native.tz37_replace_kept(h, Flags(keep)));
  }

  /// <summary>Sends every entity but block insertions (S_EntAll, or with
  /// <paramref name="whole"/> S_EntAllp); <paramref name="over"/>: null or the 8 override
  /// values a1..a8. Returns false when Escape interrupted it.</summary>
  public bool SendAll(bool whole = false, int[] over = null) {
    return Sent(Native.tz37_send_all(h, Over(over), whole ? 1 : 0));
  }

  /// <summary>Sends the entities that <paramref name="keep"/> chooses, as SendAll sends a
  /// model of only those. Returns false when Escape interrupted it.</summary>
  public bool SendKept(Func<Entity, bool> keep, bool whole = false, int[] over = null) {
    byte[] flags = Flags(keep);
    return Sent(Native.tz37_send_kept(h, flags, (UIntPtr)flags.Length, Over(over), whole ? 1 : 0));
  }

  /// <summary>Sends entity <paramref name="index"/> alone.</summary>
  public void SendOne(int index, bool whole = false, int[] over = null) {
    Check(Native.tz37_send_one(h, index, Over(over), whole ? 1 : 0));
  }

  /// <summary>Puts the command writer into its state before the first command.</summary>
  public void Init() { Check(Native.tz37_init(h)); }

  /// <summary>Appends one raw command line, for example "hd".</summary>
  public void SendLine(string line) { Check(Native.tz37_send_line(h, Utf8.Bytes(line, "line"))); }

  /// <summary>Sends the comment "h#" and <paramref name="text"/>.</summary>
  public void Comment(string text) { Check(Native.tz37_comment(h, Utf8.Bytes(text, "text"))); }

  /// <summary>Throws the queued output away.</summary>
  public void ClearOutput() { Check(Native.tz37_clear_output(h)); }

  /// <summary>The queued output lines, without line breaks.</summary>
  public IList<string> OutputLines {
    get {
      int n = Native.tz37_output_count(h);
      var lines = new List<string>(n);
      for (int i = 0; i < n; ++i) lines.Add(Utf8.String(Native.tz37_output_line(h, i)));
      return lines;
    }
  }

  /// <summary>Writes the output over <paramref name="path"/> atomically ("hq" alone when
  /// nothing was sent).</summary>
  /// <exception cref="Tz37Exception">The file could not be written.</exception>
  public void Save(string path) { Check(Native.tz37_save(h, Utf8.Bytes(path, "path"))); }

  /// <summary>Sends the output straight to the file from now on (StreamTempFile): lines go to
  /// a temporary file beside it as they are sent, so a large answer takes little memory, and
  /// Save(path) puts the file in place. Call it before the sends; until the save the file
  /// stays as it was, and the output lines are in the file only.</summary>
  public void StreamTo(string path) { Check(Native.tz37_stream_to(h, Utf8.Bytes(path, "path"))); }

  /// <summary>
  /// Adds an entity of a kind from its values in the order of its command (tz37_add); the
  /// builder may refuse a degenerate one.
  /// </summary>
  /// <returns>The new entity's index, or -1 when the builder refused it.</returns>
  public int Add(string kind, double[] values, string text = null, Attributes? att = null) {
    if (values == null) throw new ArgumentNullException("values");
    int index;
    byte[] t = text == null ? null : Utf8.Bytes(text, "text");
    if (att.HasValue) {
      Attributes a = att.Value;
      Check(Native.tz37_add(h, KindNumber(kind), values, (UIntPtr)values.Length, t, ref a, out index));
    } else {
      Check(Native.tz37_add(h, KindNumber(kind), values, (UIntPtr)values.Length, t, IntPtr.Zero, out index));
    }
    return index;
  }

  /// <summary>Starts a polyline: lines added up to PLineEnd share its number.</summary>
  public int PLineStart() {
    int number;
    Check(Native.tz37_pline_start(h, out number));
    return number;
  }

  /// <summary>Ends the polyline that PLineStart started.</summary>
  public void PLineEnd() { Check(Native.tz37_pline_end(h)); }


  // The attribute commands (S_...) and the builder's working attributes (A_...), named and
  // used as the C++ methods of TJGdata; a mode of 1 is a selection index.
  public void S_LGrp(int lgrp) { Check(Native.tz37_s_lgrp(h, lgrp)); }
  public void A_LGrp(int lgrp) { Check(Native.tz37_a_lgrp(h, lgrp)); }
  public void S_Lay(int lay) { Check(Native.tz37_s_lay(h, lay)); }
  public void A_Lay(int lay) { Check(Native.tz37_a_lay(h, lay)); }
  public void S_Col(int col, int mode = 0) { Check(Native.tz37_s_col(h, col, mode)); }
  public void A_Col(int col, int mode = 0) { Check(Native.tz37_a_col(h, col, mode)); }
  public void S_Ltp(int ltp, int mode = 0) { Check(Native.tz37_s_ltp(h, ltp, mode)); }
  public void A_Ltp(int ltp, int mode = 0) { Check(Native.tz37_a_ltp(h, ltp, mode)); }
  public void S_Wid(int wid) { Check(Native.tz37_s_wid(h, wid)); }
  public void A_Wid(int wid) { Check(Native.tz37_a_wid(h, wid)); }
  public void S_Mjs(int mjs, double mw, double mh, double md, int col, int mode = 0) { Check(Native.tz37_s_mjs(h, mjs, mw, mh, md, col, mode)); }
  public void A_Mjs(int mjs, double mw, double mh, double md, int col, int mode = 0) { Check(Native.tz37_a_mjs(h, mjs, mw, mh, md, col, mode)); }
  public void S_Mbs(int mbs) { Check(Native.tz37_s_mbs(h, mbs)); }
  public void A_Mbs(int mbs) { Check(Native.tz37_a_mbs(h, mbs)); }
  public void S_Font(string font) { Check(Native.tz37_s_font(h, Utf8.Bytes(font, "font"))); }
  public void A_Font(string font) { Check(Native.tz37_a_font(h, Utf8.Bytes(font, "font"))); }
  public void S_PCol(int col, int mode = 0) { Check(Native.tz37_s_pcol(h, col, mode)); }
  public void A_PCol(int col, int mode = 0) { Check(Native.tz37_a_pcol(h, col, mode)); }
  public void S_SCol(int rgb) { Check(Native.tz37_s_scol(h, rgb)); }
  public void A_SCol(int rgb) { Check(Native.tz37_a_scol(h, rgb)); }
  public void S_Attr(int bits) { Check(Native.tz37_s_attr(h, bits)); }
  public void A_Attr(int bits) { Check(Native.tz37_a_attr(h, bits)); }

  /// <summary>The fields of a kind, in declaration order.</summary>
  public static IList<FieldInfo> FieldsOf(string kind) {
    int k = KindNumber(kind);
    int n = Native.tz37_field_count(k);
    var list = new List<FieldInfo>(n);
    for (int i = 0; i < n; ++i) {
      IntPtr name;
      int type, role;
      Native.tz37_field_info(k, i, out name, out type, out role);
      list.Add(new FieldInfo(Utf8.String(name), (FieldType)type, (FieldRole)role));
    }
    return list;
  }

  /// <summary>The names of the kinds, "Line" (1) to "SolidG" (15).</summary>
  public static IList<string> KindNames {
    get {
      var names = new List<string>();
      for (int k = 1; k <= 15; ++k) names.Add(Utf8.String(Native.tz37_kind_name(k)));
      return names;
    }
  }

  static int KindNumber(string kind) {
    if (kind == null) throw new ArgumentNullException("kind");
    int k = Native.tz37_kind_number(Utf8.Bytes(kind, "kind"));
    if (k == 0) throw new ArgumentException("no kind is named '" + kind + "'", "kind");
    return k;
  }

  bool GetFlag(string name) {
    int v;
    Check(Native.tz37_get_flag(h, Utf8.Bytes(name, "name"), out v));
    return v != 0;
  }

  void SetFlag(string name, bool value) {
    Check(Native.tz37_set_flag(h, Utf8.Bytes(name, "name"), value ? 1 : 0));
  }

  // The keep flags, all asked before the library is called: the predicate may read fields,
  // which is a call on this model.
  byte[] Flags(Func<Entity, bool> keep) {
    if (keep == null) throw new ArgumentNullException("keep");
    int n = Count;
    var flags = new byte[n];
    for (int i = 0; i < n; ++i) flags[i] = keep(new Entity(this, i)) ? (byte)1 : (byte)0;
    return flags;
  }

  static int[] Over(int[] over) {
    if (over != null && over.Length != 8)
      throw new ArgumentException("the override values are 8: a1..a8", "over");
    return over;
  }

  bool Sent(int status) {
    if (status == (int)Status.Aborted) return false;
    Check(status);
    return true;
  }

  internal void Check(int status) {
    if (status == (int)Status.Ok) return;
    throw new Tz37Exception((Status)status, Utf8.String(Native.tz37_last_error(h)));
  }

  sealed class EntityList : IReadOnlyList<Entity> {
    readonly Model m;

    public EntityList(Model model) { m = model; }

    public int Count { get { return m.Count; } }

    public Entity this[int index] { get { return m[index]; } }

    public IEnumerator<Entity> GetEnumerator() {
      int n = m.Count;
      for (int i = 0; i < n; ++i) yield return new Entity(m, i);
    }

    IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }
  }
}

/// <summary>
/// Entity <see cref="Index"/> of a model: its kind and its fields by name ("x1", "cr",
/// "att.Col", "lin.x1", "txt.st"). A field set here changes the model; the sends use the
/// values as they stand.
/// </summary>
public sealed class Entity {
  readonly Model m;

  internal Entity(Model model, int index) {
    m = model;
    Index = index;
  }

  /// <summary>The entity's index in the model.</summary>
  public int Index { get; private set; }

  /// <summary>The kind's number, 1..15.</summary>
  public int KindNumber { get { return Native.tz37_entity_kind(m.Handle, Index); } }

  /// <summary>The kind's name: "Line", "Circle", "Arc", "Text", ..., "SolidG"; null for an
  /// entry that names no record.</summary>
  public string Kind { get { return Utf8.String(Native.tz37_kind_name(KindNumber)); } }

  /// <summary>The entity's position in the list of its kind.</summary>
  public int Position { get { return Native.tz37_entity_position(m.Handle, Index); } }

  /// <summary>Whether a send of all would send it.</summary>
  public bool Sendable { get { return Native.tz37_entity_sendable(m.Handle, Index) != 0; } }

  /// <summary>The fields of its kind.</summary>
  public IList<FieldInfo> Fields {
    get { return KindNumber == 0 ? new List<FieldInfo>() : Model.FieldsOf(Kind); }
  }

  /// <summary>A field as a double, an int or a string, by the field's type.</summary>
  public object this[string field] {
    get {
      FieldInfo f = Field(field);
      switch (f.Type) {
        case FieldType.Number: return GetNumber(field);
        case FieldType.Integer: return GetInteger(field);
        default: return GetText(field);
      }
    }
    set {
      FieldInfo f = Field(field);
      switch (f.Type) {
        case FieldType.Number: SetNumber(field, Convert.ToDouble(value)); break;
        case FieldType.Integer: SetInteger(field, Convert.ToInt32(value)); break;
        default: SetText(field, (string)value); break;
      }
    }
  }

  public double GetNumber(string field) {
    double v;
    m.Check(Native.tz37_get_number(m.Handle, Index, Name(field), out v));
    return v;
  }

  public void SetNumber(string field, double value) {
    m.Check(Native.tz37_set_number(m.Handle, Index, Name(field), value));
  }

  public int GetInteger(string field) {
    int v;
    m.Check(Native.tz37_get_integer(m.Handle, Index, Name(field), out v));
    return v;
  }

  public void SetInteger(string field, int value) {
    m.Check(Native.tz37_set_integer(m.Handle, Index, Name(field), value));
  }

  public string GetText(string field) {
    IntPtr v;
    m.Check(Native.tz37_get_text(m.Handle, Index, Name(field), out v));
    return Utf8.String(v);
  }

  public void SetText(string field, string value) {
    m.Check(Native.tz37_set_text(m.Handle, Index, Name(field), Utf8.Bytes(value, "value")));
  }

  public override string ToString() { return Kind + " #" + Index; }

  FieldInfo Field(string field) {
    if (field == null) throw new ArgumentNullException("field");
    foreach (FieldInfo f in Fields)
      if (f.Name == field) return f;
    // The library's own message for a field the kind lacks (or an entity that is gone).
    double unused;
    m.Check(Native.tz37_get_number(m.Handle, Index, Name(field), out unused));
    throw new Tz37Exception(Status.NoSuchField, "no field '" + field + "' in " + Kind);
  }

  static byte[] Name(string field) { return Utf8.Bytes(field, "field"); }
}

// UTF-8 by hand, for .NET Framework as well as current .NET.
static class Utf8 {
  static readonly UTF8Encoding Strict = new UTF8Encoding(false, true);

  // The string as UTF-8 with a terminating zero. A zero inside would cut it short, and an
  // unpaired surrogate has no UTF-8 form: both are refused rather than changed.
  public static byte[] Bytes(string s, string what) {
    if (s == null) throw new ArgumentNullException(what);
    if (s.IndexOf('\0') >= 0) throw new ArgumentException("the " + what + " holds a zero character", what);
    byte[] b;
    try {
      b = Strict.GetBytes(s);
    } catch (EncoderFallbackException) {
      throw new ArgumentException("the " + what + " holds an unpaired surrogate", what);
    }
    Array.Resize(ref b, b.Length + 1);
    return b;
  }

  // A zero-terminated UTF-8 string of the library, copied at once: it is valid only until
  // the next call on the model.
  public static string String(IntPtr p) {
    if (p == IntPtr.Zero) return null;
    int n = 0;
    while (Marshal.ReadByte(p, n) != 0) ++n;
    var b = new byte[n];
    Marshal.Copy(p, b, 0, n);
    return Encoding.UTF8.GetString(b);
  }
}

static class Native {
  const string Lib = "tz37";
  const CallingConvention C = CallingConvention.Cdecl;

  [DllImport(Lib, CallingConvention = C)] public static extern IntPtr tz37_version(out int abi);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_parse_number(byte[] text, out double value);
  [DllImport(Lib, CallingConvention = C)] public static extern ModelHandle tz37_model_new();
  [DllImport(Lib, CallingConvention = C)] public static extern void tz37_model_free(IntPtr m);
  [DllImport(Lib, CallingConvention = C)] public static extern IntPtr tz37_last_error(ModelHandle m);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_read(ModelHandle m, byte[] path);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_read_memory(ModelHandle m, byte[] data, UIntPtr size);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_get_flag(ModelHandle m, byte[] name, out int value);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_set_flag(ModelHandle m, byte[] name, int value);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_entity_count(ModelHandle m);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_entity_kind(ModelHandle m, int i);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_entity_position(ModelHandle m, int i);
  [DllImport(Lib, CallingConvention = C)] public static extern IntPtr tz37_kind_name(int kind);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_kind_number(byte[] name);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_kind_count(ModelHandle m, int kind);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_block_count(ModelHandle m);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_entity_sendable(ModelHandle m, int i);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_unsendable_count(ModelHandle m);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_field_count(int kind);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_field_info(int kind, int index, out IntPtr name, out int type, out int role);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_get_number(ModelHandle m, int i, byte[] field, out double value);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_set_number(ModelHandle m, int i, byte[] field, double value);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_get_integer(ModelHandle m, int i, byte[] field, out int value);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_set_integer(ModelHandle m, int i, byte[] field, int value);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_get_text(ModelHandle m, int i, byte[] field, out IntPtr value);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_set_text(ModelHandle m, int i, byte[] field, byte[] value);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_move(ModelHandle m, double dx, double dy);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_init(ModelHandle m);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_send_line(ModelHandle m, byte[] line);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_comment(ModelHandle m, byte[] text);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_clear_output(ModelHandle m);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_output_count(ModelHandle m);
  [DllImport(Lib, CallingConvention = C)] public static extern IntPtr tz37_output_line(ModelHandle m, int i);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_save(ModelHandle m, byte[] path);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_stream_to(ModelHandle m, byte[] path);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_send_all(ModelHandle m, int[] over, int whole);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_send_one(ModelHandle m, int i, int[] over, int whole);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_send_kept(ModelHandle m, byte[] flags, UIntPtr count, int[] over, int whole);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_replace_kept(ModelHandle m, byte[] flags);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_add(ModelHandle m, int kind, double[] values, UIntPtr count, byte[] text, ref Attributes att, out int index);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_add(ModelHandle m, int kind, double[] values, UIntPtr count, byte[] text, IntPtr att, out int index);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_s_lgrp(ModelHandle m, int lgrp);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_a_lgrp(ModelHandle m, int lgrp);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_s_lay(ModelHandle m, int lay);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_a_lay(ModelHandle m, int lay);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_s_col(ModelHandle m, int col, int mode);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_a_col(ModelHandle m, int col, int mode);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_s_ltp(ModelHandle m, int ltp, int mode);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_a_ltp(ModelHandle m, int ltp, int mode);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_s_wid(ModelHandle m, int wid);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_a_wid(ModelHandle m, int wid);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_s_mjs(ModelHandle m, int mjs, double mw, double mh, double md, int col, int mode);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_a_mjs(ModelHandle m, int mjs, double mw, double mh, double md, int col, int mode);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_s_mbs(ModelHandle m, int mbs);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_a_mbs(ModelHandle m, int mbs);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_s_font(ModelHandle m, byte[] font);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_a_font(ModelHandle m, byte[] font);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_s_pcol(ModelHandle m, int col, int mode);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_a_pcol(ModelHandle m, int col, int mode);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_s_scol(ModelHandle m, int rgb);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_a_scol(ModelHandle m, int rgb);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_s_attr(ModelHandle m, int bits);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_a_attr(ModelHandle m, int bits);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_pline_start(ModelHandle m, out int number);
  [DllImport(Lib, CallingConvention = C)] public static extern int tz37_pline_end(ModelHandle m);
}

}
