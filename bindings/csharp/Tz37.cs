// The exchange library for C#: P/Invoke over the C interface of tz37.h (tz37.dll on Windows,
// libtz37.so on Linux). It needs nothing beyond the base class library, so it builds for
// .NET Framework 4.x, Mono and current .NET alike: build the assembly (Tz37.Net.csproj), or
// compile the binding's .cs files into a program.
//
// The imports, constants and typed entities are generated from the header and the field
// table (Tz37.Native.g.cs, Tz37.Entities.g.cs; scripts/gen_csharp.py). Strings cross as
// UTF-8, marshalled here by hand: .NET Framework has no UTF-8 string marshalling, and the
// strings the library gives out are only valid until its next call.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Text;
using System.Threading;

namespace Tz37 {

/// <summary>
/// What every exception of a failed library call carries: the library's status. A failure
/// that is no fault of the calling code (a file, memory, the library itself, a call out of
/// order) is a <see cref="Tz37Exception"/>, which is an <see cref="IOException"/>; a fault of
/// the calling code derives from the .NET type an author catches for it
/// (<see cref="ArgumentException"/> for values, <see cref="KeyNotFoundException"/> for
/// fields, ...). Catch <c>(Exception e) when (e is ITz37Exception)</c> for every failure of
/// the library.
/// </summary>
public interface ITz37Exception {
  /// <summary>The library's status code.</summary>
  Status Status { get; }
}

/// <summary>
/// A failure of the library that is no fault of the calling code: a file that cannot be
/// read or written (<see cref="Tz37IOException"/>), a file that is no exchange file
/// (<see cref="Tz37FormatException"/>), memory that ran out, an internal failure, a call
/// out of order such as a second Replace on one answer (<see cref="Status.Misuse"/>).
/// The base of the library's own failures since 1.4.0, and an <see cref="IOException"/>:
/// a tool's <c>catch (IOException)</c> around reading and saving its file sees them all.
/// </summary>
[Serializable]
public class Tz37Exception : IOException, ITz37Exception {
  /// <summary>The library's status code.</summary>
  public Status Status { get; private set; }

  /// <summary>An exception with the library's status and message.</summary>
  public Tz37Exception(Status status, string message) : base(message) { Status = status; }
}

/// <summary>A file could not be found, read or written (<see cref="Status.IO"/>).</summary>
[Serializable]
public class Tz37IOException : Tz37Exception {
  /// <summary>An exception with the library's status and message.</summary>
  public Tz37IOException(Status status, string message) : base(status, message) {}
}

/// <summary>A file that is no exchange file, or a damaged one (<see cref="Status.Format"/>):
/// the file was read, and is not what the host writes.</summary>
[Serializable]
public class Tz37FormatException : Tz37Exception {
  /// <summary>An exception with the library's status and message.</summary>
  public Tz37FormatException(Status status, string message) : base(status, message) {}
}

/// <summary>A value the library refused (<see cref="Status.BadArgument"/>).</summary>
[Serializable]
public class Tz37ArgumentException : ArgumentException, ITz37Exception {
  /// <summary>The library's status code.</summary>
  public Status Status { get; private set; }

  /// <summary>An exception with the library's status, message and the argument's name.</summary>
  public Tz37ArgumentException(Status status, string message, string paramName) : base(message, paramName) {
    Status = status;
  }
}

/// <summary>A value outside the range of its field or argument, refused by the library
/// (<see cref="Status.BadArgument"/>); <see cref="ArgumentException.ParamName"/> names the
/// field ("att.Lay").</summary>
[Serializable]
public class Tz37ArgumentOutOfRangeException : ArgumentOutOfRangeException, ITz37Exception {
  /// <summary>The library's status code.</summary>
  public Status Status { get; private set; }

  /// <summary>An exception with the library's status, message and the field's name.</summary>
  public Tz37ArgumentOutOfRangeException(Status status, string message, string paramName)
      : base(paramName, message) {
    Status = status;
  }
}

/// <summary>A field that the entity's kind lacks, or an entry that names no record
/// (<see cref="Status.NoSuchField"/>, <see cref="Status.NoSuchEntity"/>).</summary>
[Serializable]
public class Tz37KeyNotFoundException : KeyNotFoundException, ITz37Exception {
  /// <summary>The library's status code.</summary>
  public Status Status { get; private set; }

  /// <summary>An exception with the library's status and message.</summary>
  public Tz37KeyNotFoundException(Status status, string message) : base(message) { Status = status; }
}

/// <summary>A call that does not fit what it is given: a field of another type, a block
/// insertion sent (<see cref="Status.WrongKind"/>). A second Replace on one answer is a
/// <see cref="Tz37Exception"/> with <see cref="Status.Misuse"/>, as in 1.4.0.</summary>
[Serializable]
public class Tz37InvalidOperationException : InvalidOperationException, ITz37Exception {
  /// <summary>The library's status code.</summary>
  public Status Status { get; private set; }

  /// <summary>An exception with the library's status and message.</summary>
  public Tz37InvalidOperationException(Status status, string message) : base(message) { Status = status; }
}

static class Errors {
  // The exception of a failed call; `field` names the value a setter was given, so that a
  // refused value names its field.
  public static Exception Of(Status status, string message, string field = null) {
    switch (status) {
      case Status.IO: return new Tz37IOException(status, message);
      case Status.Format: return new Tz37FormatException(status, message);
      case Status.BadArgument:
        return field != null ? new Tz37ArgumentOutOfRangeException(status, message, field)
                             : (Exception)new Tz37ArgumentException(status, message, null);
      case Status.NoSuchEntity:
      case Status.NoSuchField: return new Tz37KeyNotFoundException(status, message);
      case Status.WrongKind: return new Tz37InvalidOperationException(status, message);
      // Misuse stays a Tz37Exception: a 1.4.0 tool's catch (Tz37Exception) around Replace
      // must still see a second Replace.
      default: return new Tz37Exception(status, message);
    }
  }
}

/// <summary>A field of a kind: its name ("x1", "att.Col", "txt.st"), type and role.</summary>
public sealed class FieldInfo {
  /// <summary>The field's name, as the indexer and the Get/Set methods take it.</summary>
  public string Name { get; private set; }
  /// <summary>The value the field holds.</summary>
  public FieldType Type { get; private set; }
  /// <summary>What the field holds.</summary>
  public FieldRole Role { get; private set; }

  internal FieldInfo(string name, FieldType type, FieldRole role) {
    Name = name;
    Type = type;
    Role = role;
  }

  /// <summary>The field's name.</summary>
  public override string ToString() { return Name; }
}

// The fields of one kind, resolved once: their names as UTF-8 and their ids, so that typed
// access and the indexer never look a field up by its name in the library.
sealed class FieldTable {
  public readonly int Kind;
  public readonly string[] Names;
  public readonly byte[][] NameBytes;
  readonly Dictionary<string, int> index = new Dictionary<string, int>(StringComparer.Ordinal);
  FieldInfo[] infos;
  int[] ids;

  public FieldTable(int kind, string[] names) {
    Kind = kind;
    Names = names;
    NameBytes = new byte[names.Length][];
    for (int k = 0; k < names.Length; ++k) {
      NameBytes[k] = Utf8.Bytes(names[k], "field");
      index[names[k]] = k;
    }
  }

  public int IndexOf(string name) {
    int k;
    return name != null && index.TryGetValue(name, out k) ? k : -1;
  }

  public int Id(int k) {
    if (ids == null) {
      var r = new int[Names.Length];
      for (int i = 0; i < r.Length; ++i) r[i] = Native.tz37_field_id(Kind, NameBytes[i]);
      ids = r;
    }
    return ids[k];
  }

  public FieldInfo[] Infos {
    get {
      if (infos == null) {
        var r = new FieldInfo[Names.Length];
        for (int i = 0; i < r.Length; ++i) {
          IntPtr name;
          int type, role;
          Native.tz37_field_info(Kind, i, out name, out type, out role);
          r[i] = new FieldInfo(Utf8.String(name), (FieldType)type, (FieldRole)role);
        }
        infos = r;
      }
      return infos;
    }
  }
}

/// <summary>Owns one model of the library and frees it exactly once.</summary>
public sealed class ModelHandle : SafeHandle {
  /// <summary>An invalid handle, for the marshaller to fill.</summary>
  public ModelHandle() : base(IntPtr.Zero, true) {}

  /// <summary>Whether the handle holds no model.</summary>
  public override bool IsInvalid { get { return handle == IntPtr.Zero; } }

  /// <summary>Frees the model.</summary>
  protected override bool ReleaseHandle() {
    Native.tz37_model_free(handle);
    return true;
  }
}

/// <summary>What the last read passed over (<see cref="Model.ReadInfo"/>).</summary>
public sealed class ReadInfo {
  /// <summary>Lines of text read, empty ones included.</summary>
  public int Lines { get; private set; }
  /// <summary>Lines that are no record the library knows, passed over (empty lines aside).</summary>
  public int Skipped { get; private set; }
  /// <summary>Whether the host's header records were present.</summary>
  public bool Header { get; private set; }
  /// <summary>Whether the text ended at a zero byte before the end of the file.</summary>
  public bool Cut { get; private set; }
  /// <summary>Whether the file looks like an exchange file written by the host.</summary>
  public bool Exchange { get; private set; }

  internal ReadInfo(tz37_read_info r) {
    Lines = r.lines;
    Skipped = r.skipped;
    Header = r.header != 0;
    Cut = r.cut != 0;
    Exchange = r.exchange != 0;
  }
}

/// <summary>What a send would leave out, by cause (<see cref="Model.CountLeftOut"/>).</summary>
public sealed class LeftOut {
  readonly int[] degenerate;

  /// <summary>Block insertions, which no send sends.</summary>
  public int Blocks { get; private set; }
  /// <summary>Entities whose command refuses their geometry (degenerate ones), all kinds.</summary>
  public int DegenerateTotal { get; private set; }
  /// <summary>Index entries that name no record.</summary>
  public int Unnamed { get; private set; }
  /// <summary>Every entry left out.</summary>
  public int Total { get; private set; }

  /// <summary>The degenerate entities of one kind.</summary>
  public int Degenerate(EntityKind kind) {
    int k = (int)kind;
    return k >= 0 && k < degenerate.Length ? degenerate[k] : 0;
  }

  internal LeftOut(tz37_left_out r) {
    Blocks = r.blocks;
    degenerate = r.degenerate ?? new int[16];
    DegenerateTotal = r.degenerate_total;
    Unnamed = r.unnamed;
    Total = r.total;
  }
}

/// <summary>
/// One drawing: the selection read from an exchange file, or built in code, and the queue of
/// host commands that <see cref="Save"/> writes. Not for use by two threads at once.
/// </summary>
public sealed class Model : IDisposable {
  readonly ModelHandle h;
  EntityList entities;
  string streamedTo;  // the file the output goes to since StreamTo, until Save or a read

  /// <summary>An empty model, to build a drawing in code.</summary>
  public Model() {
    Loader.Ensure();
    h = Native.tz37_model_new();
    if (h.IsInvalid) throw new OutOfMemoryException("tz37: no memory for a model");
  }

  /// <summary>Opens an exchange file as a tool does (UTF-8 with a byte-order mark, UTF-16
  /// with one, else the system's ANSI code page), refusing a file that does not look like
  /// one the host wrote, or whose text ends at a zero byte (a damaged file).</summary>
  /// <param name="path">The file's path.</param>
  /// <exception cref="Tz37IOException">The file is missing or cannot be read.</exception>
  /// <exception cref="Tz37FormatException">The file is no exchange file, or is damaged.</exception>
  public static Model Open(string path) { return Open(path, OpenOptions.None); }

  /// <summary>Opens a file; with <see cref="OpenOptions.Any"/> any text file is read (as
  /// 1.4.0 read it), exchange file or not.</summary>
  /// <param name="path">The file's path.</param>
  /// <param name="options">How to read it.</param>
  /// <exception cref="Tz37IOException">The file is missing or cannot be read.</exception>
  /// <exception cref="Tz37FormatException">Without <see cref="OpenOptions.Any"/>: the file
  /// is no exchange file, or is damaged.</exception>
  public static Model Open(string path, OpenOptions options) {
    byte[] p = Utf8.Bytes(path, "path");
    return Made(m => Native.tz37_open(m.h, p, (int)options));
  }

  /// <summary>Reads an exchange file's bytes, as <see cref="Open(string, OpenOptions)"/>
  /// with <see cref="OpenOptions.Any"/> reads a file.</summary>
  /// <param name="data">The file's bytes.</param>
  public static Model FromBytes(byte[] data) {
    if (data == null) throw new ArgumentNullException("data");
    return Made(m => Native.tz37_read_memory(m.h, data, (UIntPtr)data.Length));
  }

  /// <summary>Reads an answer (a file of host commands as the sends write them) into a
  /// model: every entity command becomes an entity with the attributes in force.</summary>
  /// <param name="path">The answer's path.</param>
  /// <exception cref="Tz37IOException">The file is missing or cannot be read.</exception>
  public static Model ReadAnswer(string path) {
    byte[] p = Utf8.Bytes(path, "path");
    return Made(m => Native.tz37_read_answer(m.h, p));
  }

  static Model Made(Func<Model, int> read) {
    var m = new Model();
    try {
      m.Check(read(m));
    } catch {
      m.Dispose();
      throw;
    }
    return m;
  }

  /// <summary>The library's version, for example "1.5.0".</summary>
  public static string Version {
    get {
      Loader.Ensure();
      int abi;
      return Utf8.String(Native.tz37_version(out abi));
    }
  }

  /// <summary>The ABI number of the loaded library (1 for this binding).</summary>
  public static int AbiVersion {
    get {
      Loader.Ensure();
      int abi;
      Native.tz37_version(out abi);
      return abi;
    }
  }

  /// <summary>A number given by a user (an argument), parsed strictly and in any culture:
  /// a sign, digits with at most one full stop, an optional exponent and nothing else; null
  /// for "", "1,5", "1e", "12abc", "nan", "inf", spaces or a value beyond a double.</summary>
  /// <param name="text">The text.</param>
  public static double? ParseNumber(string text) {
    Loader.Ensure();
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

  /// <summary>The handle, for calls of tz37.h that this class does not wrap.</summary>
  public ModelHandle Handle { get { return h; } }

  /// <summary>Frees the model; any later use throws <see cref="ObjectDisposedException"/>.</summary>
  public void Dispose() { h.Dispose(); }

  /// <summary>What the last read passed over: lines that are no record, whether the host's
  /// header records were there, whether the text ended at a zero byte.</summary>
  public ReadInfo ReadInfo {
    get {
      tz37_read_info r;
      Check(Native.tz37_get_read_info(h, out r));
      return new ReadInfo(r);
    }
  }

  /// <summary>The number of entities (entries of the entity index).</summary>
  public int Count { get { return Native.tz37_entity_count(h); } }

  /// <summary>Entity <paramref name="index"/>, 0 to Count - 1, as the class of its kind
  /// (<see cref="Line"/>, <see cref="Text"/>, ...).</summary>
  /// <param name="index">The entity's index.</param>
  /// <exception cref="ArgumentOutOfRangeException">The index is outside 0 to Count - 1.</exception>
  public Entity this[int index] {
    get {
      if (index < 0 || index >= Count)
        throw new ArgumentOutOfRangeException("index", index, "no entity " + index + " among " + Count);
      return Entity.Create(this, index, Native.tz37_entity_kind(h, index));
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
  /// <param name="kind">The kind's name.</param>
  public int CountOf(string kind) { return Native.tz37_kind_count(h, KindNumber(kind)); }

  /// <summary>The number of entities of a kind.</summary>
  /// <param name="kind">The kind.</param>
  public int CountOf(EntityKind kind) { return Native.tz37_kind_count(h, KindNumber(kind)); }

  /// <summary>What a send of the entities that <paramref name="keep"/> chooses (all when
  /// null) would leave out: block insertions, degenerate entities, entries of no record.</summary>
  /// <param name="keep">The entities to send, or null for all.</param>
  public LeftOut CountLeftOut(Func<Entity, bool> keep = null) {
    byte[] flags = keep == null ? null : Flags(keep);
    tz37_left_out r;
    Check(Native.tz37_count_left_out(h, flags, (UIntPtr)(flags == null ? 0 : flags.Length), out r));
    return new LeftOut(r);
  }

  /// <summary>Whether a send of the entities that <paramref name="keep"/> chooses (all when
  /// null) sends every one of them again.</summary>
  /// <param name="keep">The entities to send, or null for all.</param>
  public bool CanSend(Func<Entity, bool> keep = null) { return CountLeftOut(keep).Total == 0; }

  /// <summary>Whether the file was read as UTF-8; Save then writes UTF-8. Set it on a
  /// model built in code to keep every character.</summary>
  public bool Utf8Output { get { return GetFlag("MojiCode"); } set { SetFlag("MojiCode", value); } }

  /// <summary>Whether line widths are sent.</summary>
  public bool SendsWidths { get { return GetFlag("WidF"); } set { SetFlag("WidF", value); } }

  /// <summary>The 1.4.0 name of <see cref="Utf8Output"/>.</summary>
  [Obsolete("Use Utf8Output.")]
  public bool MojiCode { get { return Utf8Output; } set { Utf8Output = value; } }

  /// <summary>The 1.4.0 name of <see cref="SendsWidths"/>.</summary>
  [Obsolete("Use SendsWidths.")]
  public bool WidF { get { return SendsWidths; } set { SendsWidths = value; } }

  /// <summary>Whether the file held "bz", which the sends of all send first.</summary>
  public bool Zusun { get { return GetFlag("Zusun"); } }

  /// <summary>Moves every entity by (dx, dy): the points, not the directions, lengths or
  /// angles. A move whose result would not be finite is refused and nothing moves.</summary>
  /// <param name="dx">The offset along x.</param>
  /// <param name="dy">The offset along y.</param>
  /// <exception cref="ArgumentOutOfRangeException">An offset, or a moved coordinate, is not finite.</exception>
  public void Move(double dx, double dy) {
    if (double.IsNaN(dx) || double.IsInfinity(dx)) throw new ArgumentOutOfRangeException("dx", dx, "the offset is not finite");
    if (double.IsNaN(dy) || double.IsInfinity(dy)) throw new ArgumentOutOfRangeException("dy", dy, "the offset is not finite");
    Check(Native.tz37_move(h, dx, dy), "dx, dy");
  }

  /// <summary>
  /// Replaces the host's selection with the entities that <paramref name="keep"/> chooses:
  /// "hd", then those entities, each polyline as one polyline of its kept segments (a
  /// dropped segment leaves a gap). Save afterwards. <paramref name="keep"/> is asked for
  /// every entity before anything is sent. One answer holds one replacement: a second call
  /// before <see cref="ClearOutput"/> throws.
  /// </summary>
  /// <param name="keep">True for an entity to send again.</param>
  /// <returns>true (kept for 1.4.0 tools; no key interrupts a send any more).</returns>
  /// <exception cref="Tz37Exception">A second Replace on the same answer (<see cref="Status.Misuse"/>).</exception>
  public bool Replace(Func<Entity, bool> keep) { return Replace(keep, CancellationToken.None); }

  /// <summary>Replaces the host's selection with every entity (block insertions are never
  /// sent): "hd", then the entities, polylines whole.</summary>
  /// <param name="cancel">Interrupts the send.</param>
  /// <exception cref="Tz37Exception">A second Replace on the same answer (<see cref="Status.Misuse"/>).</exception>
  /// <exception cref="OperationCanceledException">The send was cancelled.</exception>
  public void Replace(CancellationToken cancel = default(CancellationToken)) {
    var flags = new byte[Count];
    for (int i = 0; i < flags.Length; ++i) flags[i] = 1;
    Sent(cancel, () => Native.tz37_replace_kept_n(h, flags, (UIntPtr)flags.Length));
  }

  /// <summary>As <see cref="Replace(Func{Entity, bool})"/>, cancelled by
  /// <paramref name="cancel"/>: the output then holds no "hd" and no entity, and is still to
  /// be saved so that the host finds no stale records.</summary>
  /// <param name="keep">True for an entity to send again.</param>
  /// <param name="cancel">Interrupts the send.</param>
  /// <exception cref="OperationCanceledException">The send was cancelled.</exception>
  public bool Replace(Func<Entity, bool> keep, CancellationToken cancel) {
    byte[] flags = Flags(keep);
    Sent(cancel, () => Native.tz37_replace_kept_n(h, flags, (UIntPtr)flags.Length));
    return true;
  }

  /// <summary>Sends every entity but block insertions (S_EntAll, or with
  /// <paramref name="whole"/> S_EntAllp); <paramref name="over"/>: null or the 8 override
  /// values a1..a8.</summary>
  /// <param name="whole">Send polylines whole, between "pl" and "#".</param>
  /// <param name="over">Null, or the 8 override values.</param>
  /// <returns>true (kept for 1.4.0 tools).</returns>
  public bool SendAll(bool whole = false, int[] over = null) { return SendAll(whole, over, CancellationToken.None); }

  /// <summary>As <see cref="SendAll(bool, int[])"/>, cancelled by <paramref name="cancel"/>.</summary>
  /// <param name="whole">Send polylines whole.</param>
  /// <param name="over">Null, or the 8 override values.</param>
  /// <param name="cancel">Interrupts the send.</param>
  /// <exception cref="OperationCanceledException">The send was cancelled.</exception>
  public bool SendAll(bool whole, int[] over, CancellationToken cancel) {
    int[] o = Over(over);
    Sent(cancel, () => Native.tz37_send_all(h, o, whole ? 1 : 0));
    return true;
  }

  /// <summary>Sends the entities that <paramref name="keep"/> chooses, as SendAll sends a
  /// model of only those.</summary>
  /// <param name="keep">True for an entity to send.</param>
  /// <param name="whole">Send the kept lines of each polyline as one polyline.</param>
  /// <param name="over">Null, or the 8 override values.</param>
  /// <returns>true (kept for 1.4.0 tools).</returns>
  public bool SendKept(Func<Entity, bool> keep, bool whole = false, int[] over = null) {
    return SendKept(keep, whole, over, CancellationToken.None);
  }

  /// <summary>As <see cref="SendKept(Func{Entity, bool}, bool, int[])"/>, cancelled by
  /// <paramref name="cancel"/>.</summary>
  /// <param name="keep">True for an entity to send.</param>
  /// <param name="whole">Send the kept lines of each polyline as one polyline.</param>
  /// <param name="over">Null, or the 8 override values.</param>
  /// <param name="cancel">Interrupts the send.</param>
  /// <exception cref="OperationCanceledException">The send was cancelled.</exception>
  public bool SendKept(Func<Entity, bool> keep, bool whole, int[] over, CancellationToken cancel) {
    byte[] flags = Flags(keep);
    int[] o = Over(over);
    Sent(cancel, () => Native.tz37_send_kept(h, flags, (UIntPtr)flags.Length, o, whole ? 1 : 0));
    return true;
  }

  /// <summary>Sends entity <paramref name="index"/> alone.</summary>
  /// <param name="index">The entity's index.</param>
  /// <param name="whole">Send a polyline segment's whole polyline.</param>
  /// <param name="over">Null, or the 8 override values.</param>
  public void SendOne(int index, bool whole = false, int[] over = null) {
    if (index < 0 || index >= Count)
      throw new ArgumentOutOfRangeException("index", index, "no entity " + index + " among " + Count);
    Check(Native.tz37_send_one(h, index, Over(over), whole ? 1 : 0));
  }

  /// <summary>Sends an entity of this model alone.</summary>
  /// <param name="entity">An entity of this model.</param>
  /// <param name="whole">Send a polyline segment's whole polyline.</param>
  /// <param name="over">Null, or the 8 override values.</param>
  /// <exception cref="ArgumentException">The entity belongs to another model.</exception>
  public void SendOne(Entity entity, bool whole = false, int[] over = null) {
    SendOne(Own(entity, "entity"), whole, over);
  }

  /// <summary>Puts the command writer into its state before the first command.</summary>
  public void Init() { Check(Native.tz37_init(h)); }

  /// <summary>Appends one raw command line, for example "hd".</summary>
  /// <param name="line">The line, without a line break.</param>
  public void SendLine(string line) { Check(Native.tz37_send_line(h, Utf8.Bytes(line, "line"))); }

  /// <summary>Sends the comment "h#" and <paramref name="text"/>.</summary>
  /// <param name="text">The comment.</param>
  public void Comment(string text) { Check(Native.tz37_comment(h, Utf8.Bytes(text, "text"))); }

  /// <summary>Throws the queued output away; a Replace may follow again.</summary>
  public void ClearOutput() { Check(Native.tz37_clear_output(h)); }

  /// <summary>The queued output lines, without line breaks.</summary>
  /// <exception cref="InvalidOperationException">The output is streamed to a file
  /// (<see cref="StreamTo"/>): its lines are in that file only.</exception>
  public IList<string> OutputLines {
    get {
      if (streamedTo != null)
        throw new InvalidOperationException("the output is streamed to " + streamedTo +
                                            ": its lines are in that file only, after Save");
      int n = Native.tz37_output_count(h);
      var lines = new List<string>(n);
      for (int i = 0; i < n; ++i) lines.Add(Utf8.String(Native.tz37_output_line(h, i)));
      return lines;
    }
  }

  /// <summary>Writes the output over <paramref name="path"/> atomically ("hq" alone when
  /// nothing was sent). When it fails, a file at <paramref name="path"/> is removed where
  /// possible so that the host finds no stale records; the message says what became of it.</summary>
  /// <param name="path">The file, normally the exchange file that was read.</param>
  /// <exception cref="Tz37IOException">The file could not be written.</exception>
  public void Save(string path) {
    byte[] p = Utf8.Bytes(path, "path");
    streamedTo = null;
    Check(Native.tz37_save(h, p));
  }

  /// <summary>Sends the output straight to the file from now on (StreamTempFile): lines go to
  /// a temporary file beside it as they are sent, so a large answer takes little memory, and
  /// Save(path) puts the file in place. Call it before the sends; until the save the file
  /// stays as it was, and the output lines are in the file only.</summary>
  /// <param name="path">The file that Save will write.</param>
  /// <exception cref="Tz37IOException">No temporary file can be made beside it, or the
  /// output is streamed already; the output is then queued as before.</exception>
  public void StreamTo(string path) {
    Check(Native.tz37_stream_to(h, Utf8.Bytes(path, "path")));
    streamedTo = path;
  }

  /// <summary>Draws the entities as an SVG document, the host's y axis up.</summary>
  public string ToSvg() {
    IntPtr svg;
    Check(Native.tz37_to_svg(h, out svg));
    return Utf8.String(svg);
  }

  // ---- Columns: one field of every entity at once ----

  /// <summary>An integer field of every entity, by index (0 where an entity lacks it).</summary>
  /// <param name="field">The field's name, for example "att.Col".</param>
  public int[] GetIntegers(string field) {
    bool[] has;
    return GetIntegers(field, out has);
  }

  /// <summary>An integer field of every entity, by index, and which entities have it.</summary>
  /// <param name="field">The field's name.</param>
  /// <param name="has">Receives true where an entity has the field.</param>
  public int[] GetIntegers(string field, out bool[] has) {
    int n = Count;
    var values = new int[n];
    var flags = new byte[n];
    Check(Native.tz37_get_integers(h, Utf8.Bytes(field, "field"), values, flags, (UIntPtr)n), null);
    has = Bools(flags);
    return values;
  }

  /// <summary>Writes an integer field of the entities that <paramref name="which"/> chooses
  /// (all when null), all or nothing: every value is checked before any is stored.</summary>
  /// <param name="field">The field's name.</param>
  /// <param name="values">One value per entity, by index.</param>
  /// <param name="which">Null for every entity, else one flag per entity.</param>
  /// <exception cref="ArgumentOutOfRangeException">A value outside the field's range; nothing changed.</exception>
  public void SetIntegers(string field, int[] values, bool[] which = null) {
    if (values == null) throw new ArgumentNullException("values");
    byte[] w = Which(which, values.Length);
    Check(Native.tz37_set_integers(h, Utf8.Bytes(field, "field"), values, w, (UIntPtr)values.Length), field);
  }

  /// <summary>A number field of every entity, by index (0 where an entity lacks it).</summary>
  /// <param name="field">The field's name, for example "x1".</param>
  public double[] GetNumbers(string field) {
    bool[] has;
    return GetNumbers(field, out has);
  }

  /// <summary>A number field of every entity, by index, and which entities have it.</summary>
  /// <param name="field">The field's name.</param>
  /// <param name="has">Receives true where an entity has the field.</param>
  public double[] GetNumbers(string field, out bool[] has) {
    int n = Count;
    var values = new double[n];
    var flags = new byte[n];
    Check(Native.tz37_get_numbers(h, Utf8.Bytes(field, "field"), values, flags, (UIntPtr)n), null);
    has = Bools(flags);
    return values;
  }

  /// <summary>Writes a number field of the entities that <paramref name="which"/> chooses
  /// (all when null), all or nothing.</summary>
  /// <param name="field">The field's name.</param>
  /// <param name="values">One value per entity, by index.</param>
  /// <param name="which">Null for every entity, else one flag per entity.</param>
  public void SetNumbers(string field, double[] values, bool[] which = null) {
    if (values == null) throw new ArgumentNullException("values");
    byte[] w = Which(which, values.Length);
    Check(Native.tz37_set_numbers(h, Utf8.Bytes(field, "field"), values, w, (UIntPtr)values.Length), field);
  }

  static bool[] Bools(byte[] flags) {
    var r = new bool[flags.Length];
    for (int i = 0; i < r.Length; ++i) r[i] = flags[i] != 0;
    return r;
  }

  byte[] Which(bool[] which, int n) {
    if (n != Count)
      throw new ArgumentException("values has " + n + " entries for " + Count + " entities", "values");
    if (which == null) return null;
    if (which.Length != n)
      throw new ArgumentException("which has " + which.Length + " flags for " + n + " values", "which");
    var w = new byte[n];
    for (int i = 0; i < n; ++i) w[i] = which[i] ? (byte)1 : (byte)0;
    return w;
  }

  // ---- The builder ----

  /// <summary>
  /// Adds an entity of a kind from its values in the order of its command (tz37_add); the
  /// builder may refuse a degenerate one.
  /// </summary>
  /// <param name="kind">The kind's name ("Line", ...).</param>
  /// <param name="values">The values of its command.</param>
  /// <param name="text">The text of a text or dimension.</param>
  /// <param name="att">The attributes, or null for the working ones.</param>
  /// <returns>The new entity's index, or -1 when the builder refused it.</returns>
  public int Add(string kind, double[] values, string text = null, Attributes? att = null) {
    return Add((EntityKind)KindNumber(kind), values, text, att);
  }

  /// <summary>As <see cref="Add(string, double[], string, Attributes?)"/>, the kind as an enum.</summary>
  /// <param name="kind">The kind.</param>
  /// <param name="values">The values of its command.</param>
  /// <param name="text">The text of a text or dimension.</param>
  /// <param name="att">The attributes, or null for the working ones.</param>
  /// <returns>The new entity's index, or -1 when the builder refused it.</returns>
  public int Add(EntityKind kind, double[] values, string text = null, Attributes? att = null) {
    if (values == null) throw new ArgumentNullException("values");
    int k = KindNumber(kind);
    byte[] t = text == null ? null : Utf8.Bytes(text, "text");
    Attributes[] a = att.HasValue ? new[] {att.Value} : null;
    int index;
    Check(Native.tz37_add(h, k, values, (UIntPtr)values.Length, t, a, out index));
    return index;
  }

  /// <summary>Starts a polyline: lines added up to PLineEnd share its number.</summary>
  /// <returns>The polyline's number.</returns>
  public int PLineStart() {
    int number;
    Check(Native.tz37_pline_start(h, out number));
    return number;
  }

  /// <summary>Ends the polyline that PLineStart started.</summary>
  public void PLineEnd() { Check(Native.tz37_pline_end(h)); }

  // The attribute commands, each sent when it differs from the one last sent (the C++
  // S_... methods), and the builder's working attributes (A_...); a mode of 1 is a
  // selection index. They send values as given: the host's commands take what they take.

  /// <summary>Sends the layer group ("lg").</summary>
  /// <param name="group">The layer group.</param>
  public void SendLayerGroup(int group) { Check(Native.tz37_s_lgrp(h, group)); }
  /// <summary>Sends the layer ("ly").</summary>
  /// <param name="layer">The layer.</param>
  public void SendLayer(int layer) { Check(Native.tz37_s_lay(h, layer)); }
  /// <summary>Sends the line colour ("lc").</summary>
  /// <param name="colour">The colour.</param>
  /// <param name="mode">1 for a selection index, else 0.</param>
  public void SendColour(int colour, int mode = 0) { Check(Native.tz37_s_col(h, colour, mode)); }
  /// <summary>Sends the line type ("lt").</summary>
  /// <param name="lineType">The line type.</param>
  /// <param name="mode">1 for a selection index, else 0.</param>
  public void SendLineType(int lineType, int mode = 0) { Check(Native.tz37_s_ltp(h, lineType, mode)); }
  /// <summary>Sends the line width ("lw").</summary>
  /// <param name="width">The width.</param>
  public void SendWidth(int width) { Check(Native.tz37_s_wid(h, width)); }
  /// <summary>Sends the text kind, free size and colour ("cn").</summary>
  /// <param name="kind">The text kind.</param>
  /// <param name="width">The character width.</param>
  /// <param name="height">The character height.</param>
  /// <param name="spacing">The character spacing.</param>
  /// <param name="colour">The text colour.</param>
  /// <param name="mode">1 for a selection index, else 0.</param>
  public void SendTextStyle(int kind, double width, double height, double spacing, int colour, int mode = 0) {
    Check(Native.tz37_s_mjs(h, kind, width, height, spacing, colour, mode));
  }
  /// <summary>Sends a text's "cc" value.</summary>
  /// <param name="cc">The value.</param>
  public void SendCc(int cc) { Check(Native.tz37_s_mbs(h, cc)); }
  /// <summary>Sends the font.</summary>
  /// <param name="font">The font's name.</param>
  public void SendFont(string font) { Check(Native.tz37_s_font(h, Utf8.Bytes(font, "font"))); }
  /// <summary>Sends the point colour ("pn").</summary>
  /// <param name="colour">The colour.</param>
  /// <param name="mode">1 for a selection index, else 0.</param>
  public void SendPointColour(int colour, int mode = 0) { Check(Native.tz37_s_pcol(h, colour, mode)); }
  /// <summary>Sends a solid's colour ("lc10").</summary>
  /// <param name="rgb">The packed colour.</param>
  public void SendSolidColour(int rgb) { Check(Native.tz37_s_scol(h, rgb)); }
  /// <summary>Sends the attribute bits ("z1" to "z5").</summary>
  /// <param name="bits">The bits 1, 2, 4, 8, 16.</param>
  public void SendAttributeBits(int bits) { Check(Native.tz37_s_attr(h, bits)); }

  /// <summary>The layer group of entities added from now on.</summary>
  /// <param name="group">The layer group.</param>
  public void UseLayerGroup(int group) { Check(Native.tz37_a_lgrp(h, group)); }
  /// <summary>The layer of entities added from now on.</summary>
  /// <param name="layer">The layer.</param>
  public void UseLayer(int layer) { Check(Native.tz37_a_lay(h, layer)); }
  /// <summary>The colour of entities added from now on.</summary>
  /// <param name="colour">The colour.</param>
  /// <param name="mode">1 for a selection index, else 0.</param>
  public void UseColour(int colour, int mode = 0) { Check(Native.tz37_a_col(h, colour, mode)); }
  /// <summary>The line type of entities added from now on.</summary>
  /// <param name="lineType">The line type.</param>
  /// <param name="mode">1 for a selection index, else 0.</param>
  public void UseLineType(int lineType, int mode = 0) { Check(Native.tz37_a_ltp(h, lineType, mode)); }
  /// <summary>The line width of entities added from now on.</summary>
  /// <param name="width">The width.</param>
  public void UseWidth(int width) { Check(Native.tz37_a_wid(h, width)); }
  /// <summary>The text kind, free size and colour of texts added from now on.</summary>
  /// <param name="kind">The text kind.</param>
  /// <param name="width">The character width.</param>
  /// <param name="height">The character height.</param>
  /// <param name="spacing">The character spacing.</param>
  /// <param name="colour">The text colour.</param>
  /// <param name="mode">1 for a selection index, else 0.</param>
  public void UseTextStyle(int kind, double width, double height, double spacing, int colour, int mode = 0) {
    Check(Native.tz37_a_mjs(h, kind, width, height, spacing, colour, mode));
  }
  /// <summary>The "cc" value of texts added from now on.</summary>
  /// <param name="cc">The value.</param>
  public void UseCc(int cc) { Check(Native.tz37_a_mbs(h, cc)); }
  /// <summary>The font of texts added from now on.</summary>
  /// <param name="font">The font's name.</param>
  public void UseFont(string font) { Check(Native.tz37_a_font(h, Utf8.Bytes(font, "font"))); }
  /// <summary>The colour of points added from now on.</summary>
  /// <param name="colour">The colour.</param>
  /// <param name="mode">1 for a selection index, else 0.</param>
  public void UsePointColour(int colour, int mode = 0) { Check(Native.tz37_a_pcol(h, colour, mode)); }
  /// <summary>The colour of solids added from now on.</summary>
  /// <param name="rgb">The packed colour.</param>
  public void UseSolidColour(int rgb) { Check(Native.tz37_a_scol(h, rgb)); }
  /// <summary>The attribute bits of entities added from now on.</summary>
  /// <param name="bits">The bits 1, 2, 4, 8, 16.</param>
  public void UseAttributeBits(int bits) { Check(Native.tz37_a_attr(h, bits)); }

// The 1.4.0 names, named as the C++ methods of TJGdata.
  /// <summary>The 1.4.0 name of <see cref="SendLayerGroup"/>.</summary>
  [Obsolete("Use SendLayerGroup.")] public void S_LGrp(int lgrp) { SendLayerGroup(lgrp); }
  /// <summary>The 1.4.0 name of <see cref="UseLayerGroup"/>.</summary>
  [Obsolete("Use UseLayerGroup.")] public void A_LGrp(int lgrp) { UseLayerGroup(lgrp); }
  /// <summary>The 1.4.0 name of <see cref="SendLayer"/>.</summary>
  [Obsolete("Use SendLayer.")] public void S_Lay(int lay) { SendLayer(lay); }
  /// <summary>The 1.4.0 name of <see cref="UseLayer"/>.</summary>
  [Obsolete("Use UseLayer.")] public void A_Lay(int lay) { UseLayer(lay); }
  /// <summary>The 1.4.0 name of <see cref="SendColour"/>.</summary>
  [Obsolete("Use SendColour.")] public void S_Col(int col, int mode = 0) { SendColour(col, mode); }
  /// <summary>The 1.4.0 name of <see cref="UseColour"/>.</summary>
  [Obsolete("Use UseColour.")] public void A_Col(int col, int mode = 0) { UseColour(col, mode); }
  /// <summary>The 1.4.0 name of <see cref="SendLineType"/>.</summary>
  [Obsolete("Use SendLineType.")] public void S_Ltp(int ltp, int mode = 0) { SendLineType(ltp, mode); }
  /// <summary>The 1.4.0 name of <see cref="UseLineType"/>.</summary>
  [Obsolete("Use UseLineType.")] public void A_Ltp(int ltp, int mode = 0) { UseLineType(ltp, mode); }
  /// <summary>The 1.4.0 name of <see cref="SendWidth"/>.</summary>
  [Obsolete("Use SendWidth.")] public void S_Wid(int wid) { SendWidth(wid); }
  /// <summary>The 1.4.0 name of <see cref="UseWidth"/>.</summary>
  [Obsolete("Use UseWidth.")] public void A_Wid(int wid) { UseWidth(wid); }
  /// <summary>The 1.4.0 name of <see cref="SendTextStyle"/>.</summary>
  [Obsolete("Use SendTextStyle.")] public void S_Mjs(int mjs, double mw, double mh, double md, int col, int mode = 0) { SendTextStyle(mjs, mw, mh, md, col, mode); }
  /// <summary>The 1.4.0 name of <see cref="UseTextStyle"/>.</summary>
  [Obsolete("Use UseTextStyle.")] public void A_Mjs(int mjs, double mw, double mh, double md, int col, int mode = 0) { UseTextStyle(mjs, mw, mh, md, col, mode); }
  /// <summary>The 1.4.0 name of <see cref="SendCc"/>.</summary>
  [Obsolete("Use SendCc.")] public void S_Mbs(int mbs) { SendCc(mbs); }
  /// <summary>The 1.4.0 name of <see cref="UseCc"/>.</summary>
  [Obsolete("Use UseCc.")] public void A_Mbs(int mbs) { UseCc(mbs); }
  /// <summary>The 1.4.0 name of <see cref="SendFont"/>.</summary>
  [Obsolete("Use SendFont.")] public void S_Font(string font) { SendFont(font); }
  /// <summary>The 1.4.0 name of <see cref="UseFont"/>.</summary>
  [Obsolete("Use UseFont.")] public void A_Font(string font) { UseFont(font); }
  /// <summary>The 1.4.0 name of <see cref="SendPointColour"/>.</summary>
  [Obsolete("Use SendPointColour.")] public void S_PCol(int col, int mode = 0) { SendPointColour(col, mode); }
  /// <summary>The 1.4.0 name of <see cref="UsePointColour"/>.</summary>
  [Obsolete("Use UsePointColour.")] public void A_PCol(int col, int mode = 0) { UsePointColour(col, mode); }
  /// <summary>The 1.4.0 name of <see cref="SendSolidColour"/>.</summary>
  [Obsolete("Use SendSolidColour.")] public void S_SCol(int rgb) { SendSolidColour(rgb); }
  /// <summary>The 1.4.0 name of <see cref="UseSolidColour"/>.</summary>
  [Obsolete("Use UseSolidColour.")] public void A_SCol(int rgb) { UseSolidColour(rgb); }
  /// <summary>The 1.4.0 name of <see cref="SendAttributeBits"/>.</summary>
  [Obsolete("Use SendAttributeBits.")] public void S_Attr(int bits) { SendAttributeBits(bits); }
  /// <summary>The 1.4.0 name of <see cref="UseAttributeBits"/>.</summary>
  [Obsolete("Use UseAttributeBits.")] public void A_Attr(int bits) { UseAttributeBits(bits); }

  /// <summary>The fields of a kind, in declaration order.</summary>
  /// <param name="kind">The kind's name.</param>
  public static IList<FieldInfo> FieldsOf(string kind) { return FieldsOf((EntityKind)KindNumber(kind)); }

  /// <summary>The fields of a kind, in declaration order.</summary>
  /// <param name="kind">The kind.</param>
  public static IList<FieldInfo> FieldsOf(EntityKind kind) {
    Loader.Ensure();
    return Array.AsReadOnly(Entity.TableOf(KindNumber(kind)).Infos);
  }

  /// <summary>The names of the kinds, "Line" (1) to "SolidG" (15).</summary>
  public static IList<string> KindNames {
    get {
      var names = new List<string>();
      foreach (EntityKind k in Enum.GetValues(typeof(EntityKind)))
        if (k != EntityKind.None) names.Add(k.ToString());
      return names;
    }
  }

  static int KindNumber(string kind) {
    if (kind == null) throw new ArgumentNullException("kind");
    EntityKind k;
    if (kind.Length == 0 || !char.IsUpper(kind[0]) || !Enum.TryParse(kind, false, out k) ||
        !Enum.IsDefined(typeof(EntityKind), k) || k == EntityKind.None)
      throw new ArgumentException("no kind is named '" + kind + "'", "kind");
    return (int)k;
  }

  static int KindNumber(EntityKind kind) {
    if (kind <= EntityKind.None || !Enum.IsDefined(typeof(EntityKind), kind))
      throw new ArgumentOutOfRangeException("kind", kind, "no such kind");
    return (int)kind;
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
    for (int i = 0; i < n; ++i) flags[i] = keep(Entity.Create(this, i, Native.tz37_entity_kind(h, i))) ? (byte)1 : (byte)0;
    return flags;
  }

  internal int Own(Entity entity, string what) {
    if (entity == null) throw new ArgumentNullException(what);
    if (!ReferenceEquals(entity.Model, this))
      throw new ArgumentException("entity " + entity.Index + " belongs to another model", what);
    return entity.Index;
  }

  static int[] Over(int[] over) {
    if (over != null && over.Length != 8)
      throw new ArgumentException("the override values are 8: a1..a8, not " + over.Length, "over");
    return over;
  }

  // A send under the caller's cancellation: the token is the library's abort check for the
  // length of the call, and nothing else interrupts it.
  void Sent(CancellationToken cancel, Func<int> send) {
    if (!cancel.CanBeCanceled) {
      Check(send());
      return;
    }
    cancel.ThrowIfCancellationRequested();
    Native.AbortFn abort = user => cancel.IsCancellationRequested ? 1 : 0;
    Check(Native.tz37_set_abort(h, abort, IntPtr.Zero));
    int status;
    try {
      status = send();
    } finally {
      Native.tz37_set_abort(h, null, IntPtr.Zero);
      GC.KeepAlive(abort);
    }
    if (status == (int)Status.Aborted)
      throw new OperationCanceledException("the send was cancelled: the output holds no \"hd\" and no entity", cancel);
    Check(status);
  }

  internal void Check(int status, string field = null) {
    if (status == (int)Status.Ok) return;
    throw Errors.Of((Status)status, Utf8.String(Native.tz37_last_error(h)), field);
  }

  sealed class EntityList : IReadOnlyList<Entity> {
    readonly Model m;

    public EntityList(Model model) { m = model; }

    public int Count { get { return m.Count; } }

    public Entity this[int index] { get { return m[index]; } }

    public IEnumerator<Entity> GetEnumerator() {
      int n = m.Count;
      for (int i = 0; i < n; ++i) yield return m[i];
    }

    IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }
  }
}

/// <summary>
/// Entity <see cref="Index"/> of a model: its kind and its fields, typed in the class of its
/// kind (<see cref="Line.X1"/>, <c>line.Att.Col</c>) or by name for generic tools ("x1",
/// "cr", "att.Col", "lin.x1", "txt.st"). A field set here changes the model; the sends use
/// the values as they stand.
/// </summary>
public partial class Entity {
  readonly Model m;

  internal Entity(Model model, int index) {
    m = model;
    Index = index;
  }

  /// <summary>The model the entity belongs to.</summary>
  public Model Model { get { return m; } }

  /// <summary>The entity's index in the model.</summary>
  public int Index { get; private set; }

  /// <summary>The kind's number, 1..15; 0 for an entry that names no record.</summary>
  public int KindNumber { get { return Native.tz37_entity_kind(m.Handle, Index); } }

  /// <summary>The kind.</summary>
  public EntityKind EntityKind { get { return (EntityKind)KindNumber; } }

  /// <summary>The kind's name: "Line", "Circle", "Arc", "Text", "Point", "Mark", "Dim",
  /// "Block", "Solid2", "Solid3", "Solid4", "SolidC", "SolidE", "SolidO", "SolidG" (a mark
  /// is its own kind, not a point); null for an entry that names no record.</summary>
  public string Kind {
    get {
      EntityKind k = EntityKind;
      return k == EntityKind.None ? null : k.ToString();
    }
  }

  /// <summary>The entity's position in the list of its kind.</summary>
  public int Position { get { return Native.tz37_entity_position(m.Handle, Index); } }

  /// <summary>Whether a send of all would send it.</summary>
  public bool Sendable { get { return Native.tz37_entity_sendable(m.Handle, Index) != 0; } }

  /// <summary>The fields of its kind.</summary>
  public IList<FieldInfo> Fields {
    get {
      FieldTable t = TableOf(KindNumber);
      return t == null ? (IList<FieldInfo>)new FieldInfo[0] : Array.AsReadOnly(t.Infos);
    }
  }

  /// <summary>
  /// A field by name: a <see cref="double"/>, an <see cref="int"/> or a <see cref="string"/>
  /// by the field's type. Setting converts nothing that would change the value: a number
  /// field takes any .NET number that a double holds exactly; an integer field takes an
  /// integer of any size within its range, or a whole double; a text field takes a string.
  /// </summary>
  /// <param name="field">The field's name.</param>
  /// <exception cref="KeyNotFoundException">The kind has no such field.</exception>
  /// <exception cref="ArgumentNullException">The value is null.</exception>
  /// <exception cref="ArgumentException">A value of another type (a string for a number,
  /// 2.5 for an integer).</exception>
  /// <exception cref="ArgumentOutOfRangeException">An integer outside the field's range.</exception>
  public object this[string field] {
    get {
      FieldTable t;
      int k = Field(field, out t);
      switch (t.Infos[k].Type) {
        case FieldType.Number: return GetNumberAt(t, k);
        case FieldType.Integer: return GetIntegerAt(t, k);
        default: return GetTextAt(t, k);
      }
    }
    set {
      FieldTable t;
      int k = Field(field, out t);
      if (value == null) throw new ArgumentNullException(field, "null is no value of " + field);
      switch (t.Infos[k].Type) {
        case FieldType.Number: SetNumberAt(t, k, Values.Number(value, field)); break;
        case FieldType.Integer: SetIntegerAt(t, k, Values.Integer(value, field)); break;
        default:
          var s = value as string;
          if (s == null) throw new ArgumentException(field + " is a text; a " + value.GetType().Name + " is none", field);
          SetTextAt(t, k, s);
          break;
      }
    }
  }

  /// <summary>A number field by name.</summary>
  /// <param name="field">The field's name.</param>
  public double GetNumber(string field) {
    double v;
    Check(Native.tz37_get_number(m.Handle, Index, Name(field), out v), null);
    return v;
  }

  /// <summary>Sets a number field by name.</summary>
  /// <param name="field">The field's name.</param>
  /// <param name="value">The value.</param>
  public void SetNumber(string field, double value) {
    Check(Native.tz37_set_number(m.Handle, Index, Name(field), value), field);
  }

  /// <summary>An integer field by name.</summary>
  /// <param name="field">The field's name.</param>
  public int GetInteger(string field) {
    int v;
    Check(Native.tz37_get_integer(m.Handle, Index, Name(field), out v), null);
    return v;
  }

  /// <summary>Sets an integer field by name.</summary>
  /// <param name="field">The field's name.</param>
  /// <param name="value">The value.</param>
  /// <exception cref="ArgumentOutOfRangeException">A value outside the field's range
  /// (layer group and layer 0 to 15, ...); the field is unchanged.</exception>
  public void SetInteger(string field, int value) {
    Check(Native.tz37_set_integer(m.Handle, Index, Name(field), value), field);
  }

  /// <summary>A text field by name.</summary>
  /// <param name="field">The field's name.</param>
  public string GetText(string field) {
    IntPtr v;
    Check(Native.tz37_get_text(m.Handle, Index, Name(field), out v), null);
    return Utf8.String(v);
  }

  /// <summary>Sets a text field by name.</summary>
  /// <param name="field">The field's name.</param>
  /// <param name="value">The text, without a NUL character.</param>
  public void SetText(string field, string value) {
    Check(Native.tz37_set_text(m.Handle, Index, Name(field), Utf8.Bytes(value, field)), field);
  }

  /// <summary>The kind and index, "Line #3".</summary>
  public override string ToString() { return (Kind ?? "?") + " #" + Index; }

  // ---- Typed access: by the id that the kind's table resolved once ----

  internal double GetNumberAt(FieldTable t, int k) {
    double v;
    Check(Native.tz37_get_number_id(m.Handle, Index, t.Id(k), out v), null);
    return v;
  }

  internal void SetNumberAt(FieldTable t, int k, double value) {
    Check(Native.tz37_set_number_id(m.Handle, Index, t.Id(k), value), t.Names[k]);
  }

  internal int GetIntegerAt(FieldTable t, int k) {
    int v;
    Check(Native.tz37_get_integer_id(m.Handle, Index, t.Id(k), out v), null);
    return v;
  }

  internal void SetIntegerAt(FieldTable t, int k, int value) {
    Check(Native.tz37_set_integer_id(m.Handle, Index, t.Id(k), value), t.Names[k]);
  }

  internal string GetTextAt(FieldTable t, int k) {
    IntPtr v;
    Check(Native.tz37_get_text_id(m.Handle, Index, t.Id(k), out v), null);
    return Utf8.String(v);
  }

  internal void SetTextAt(FieldTable t, int k, string value) {
    Check(Native.tz37_set_text_id(m.Handle, Index, t.Id(k), Utf8.Bytes(value, t.Names[k])), t.Names[k]);
  }

  // A text refused by a setter is no range fault: only numbers name their field as one.
  void Check(int status, string field) {
    if (status == (int)Status.BadArgument && field != null && IsText(field)) field = null;
    m.Check(status, field);
  }

  bool IsText(string field) {
    FieldTable t = TableOf(KindNumber);
    int k = t == null ? -1 : t.IndexOf(field);
    return k >= 0 && t.Infos[k].Type == FieldType.Text;
  }

  int Field(string field, out FieldTable t) {
    if (field == null) throw new ArgumentNullException("field");
    t = TableOf(KindNumber);
    int k = t == null ? -1 : t.IndexOf(field);
    if (k >= 0) return k;
    // The library's own message for a field the kind lacks (or an entry of no record).
    double unused;
    int status = Native.tz37_get_number(m.Handle, Index, Name(field), out unused);
    if (status == (int)Status.NoSuchField || status == (int)Status.NoSuchEntity)
      m.Check(status);
    throw new Tz37KeyNotFoundException(Status.NoSuchField, "no field '" + field + "' in " + (Kind ?? "an entry of no record"));
  }

  static byte[] Name(string field) { return Utf8.Bytes(field, "field"); }
}

/// <summary>An attribute block of an entity (<c>att.</c>, or a dimension's <c>lin.att.</c>
/// and <c>txt.att.</c>): each property reads and writes the entity's field.</summary>
public sealed class AttributeBlock {
  readonly Entity e;
  readonly FieldTable t;
  readonly int first;

  internal AttributeBlock(Entity entity, FieldTable table, int first) {
    e = entity;
    t = table;
    this.first = first;
  }

  /// <summary>The indicated point given by a preceding "hhp"; 0 if none (<c>att.IPNo</c>).</summary>
  public int IPNo { get { return e.GetIntegerAt(t, first); } set { e.SetIntegerAt(t, first, value); } }
  /// <summary>The layer group, 0 to 15 (<c>att.LGrp</c>).</summary>
  public int LGrp { get { return e.GetIntegerAt(t, first + 1); } set { e.SetIntegerAt(t, first + 1, value); } }
  /// <summary>The layer within the group, 0 to 15 (<c>att.Lay</c>).</summary>
  public int Lay { get { return e.GetIntegerAt(t, first + 2); } set { e.SetIntegerAt(t, first + 2, value); } }
  /// <summary>The colour: line colour, point colour or (text kind 0) text colour by kind
  /// (<c>att.Col</c>); a dimension's colours are <c>Lin.Att.Col</c> and <c>Txt.Att.Col</c>.</summary>
  public int Col { get { return e.GetIntegerAt(t, first + 3); } set { e.SetIntegerAt(t, first + 3, value); } }
  /// <summary>The line type (<c>att.Ltp</c>).</summary>
  public int Ltp { get { return e.GetIntegerAt(t, first + 4); } set { e.SetIntegerAt(t, first + 4, value); } }
  /// <summary>The line width (<c>att.Wid</c>).</summary>
  public int Wid { get { return e.GetIntegerAt(t, first + 5); } set { e.SetIntegerAt(t, first + 5, value); } }
  /// <summary>The attribute bits 1, 2, 4, 8, 16, "z1" to "z5" (<c>att.Attr</c>).</summary>
  public int Attr { get { return e.GetIntegerAt(t, first + 6); } set { e.SetIntegerAt(t, first + 6, value); } }
}

// The indexer's conversions: exact or refused, in no culture.
static class Values {
  const double Exact = 9007199254740992.0;  // 2^53: every integer up to it is a double

  public static double Number(object v, string field) {
    if (v is double) return (double)v;
    if (v is float) return (float)v;
    if (v is int) return (int)v;
    if (v is short) return (short)v;
    if (v is sbyte) return (sbyte)v;
    if (v is byte) return (byte)v;
    if (v is ushort) return (ushort)v;
    if (v is uint) return (uint)v;
    if (v is long) {
      long l = (long)v;
      if (l > Exact || l < -Exact) throw new ArgumentOutOfRangeException(field, v, field + ": " + l + " has no exact double");
      return l;
    }
    if (v is ulong) {
      ulong u = (ulong)v;
      if (u > Exact) throw new ArgumentOutOfRangeException(field, v, field + ": " + u + " has no exact double");
      return u;
    }
    if (v is decimal) {
      decimal d = (decimal)v;
      double r = (double)d;
      if ((decimal)r != d)
        throw new ArgumentException(field + ": " + d.ToString(CultureInfo.InvariantCulture) + " has no exact double", field);
      return r;
    }
    throw new ArgumentException(field + " is a number; a " + v.GetType().Name + " is none" +
                                (v is string ? " (parse text with Kit.ParseNumber)" : ""), field);
  }

  public static int Integer(object v, string field) {
    if (v is int) return (int)v;
    if (v is short) return (short)v;
    if (v is sbyte) return (sbyte)v;
    if (v is byte) return (byte)v;
    if (v is ushort) return (ushort)v;
    if (v is uint || v is long || v is ulong) {
      decimal d = Convert.ToDecimal(v, CultureInfo.InvariantCulture);
      if (d < int.MinValue || d > int.MaxValue)
        throw new ArgumentOutOfRangeException(field, v, field + ": " + d.ToString(CultureInfo.InvariantCulture) + " is beyond an integer");
      return (int)d;
    }
    if (v is double || v is float || v is decimal) {
      double d = v is decimal ? (double)(decimal)v : Convert.ToDouble(v, CultureInfo.InvariantCulture);
      string shown = Convert.ToString(v, CultureInfo.InvariantCulture);
      if (double.IsNaN(d) || double.IsInfinity(d) || Math.Floor(d) != d || (v is decimal && (decimal)v != Math.Floor((decimal)v)))
        throw new ArgumentException(field + " is an integer; " + shown + " is none (no rounding)", field);
      if (d < int.MinValue || d > int.MaxValue)
        throw new ArgumentOutOfRangeException(field, v, field + ": " + shown + " is beyond an integer");
      return (int)d;
    }
    throw new ArgumentException(field + " is an integer; a " + v.GetType().Name + " is none" +
                                (v is string ? " (parse text with Kit.ParseNumber)" : ""), field);
  }
}

/// <summary>A finding of <see cref="Answer.Check"/>: a line the host would misread, or one a
/// tool probably did not mean.</summary>
public sealed class Finding {
  /// <summary>The line's number, counted from 1; 0 for the file as a whole.</summary>
  public int Line { get; private set; }
  /// <summary>Error or warning.</summary>
  public Severity Severity { get; private set; }
  /// <summary>The line as it stands.</summary>
  public string Text { get; private set; }
  /// <summary>What is wrong and what the host will do.</summary>
  public string Message { get; private set; }

  internal Finding(int line, Severity severity, string text, string message) {
    Line = line;
    Severity = severity;
    Text = text;
    Message = message;
  }

  /// <summary>"LINE: error: MESSAGE".</summary>
  public override string ToString() {
    return Line.ToString(CultureInfo.InvariantCulture) + ": " + (Severity == Severity.Error ? "error" : "warning") + ": " + Message;
  }
}

/// <summary>Answers checked without the host.</summary>
public static class Answer {
  /// <summary>Checks a file line by line: an answer against the command syntax, or an
  /// exchange file as the host writes it.</summary>
  /// <param name="path">The file's path.</param>
  /// <returns>The findings in line order; none for a good file.</returns>
  /// <exception cref="Tz37IOException">The file cannot be read.</exception>
  public static IReadOnlyList<Finding> Check(string path) {
    byte[] p = Utf8.Bytes(path, "path");
    using (var m = new Model()) {
      int count;
      m.Check(Native.tz37_check(m.Handle, p, out count));
      var r = new List<Finding>(count);
      for (int k = 0; k < count; ++k) {
        int line, severity;
        IntPtr text, message;
        m.Check(Native.tz37_finding(m.Handle, k, out line, out severity, out text, out message));
        r.Add(new Finding(line, (Severity)severity, Utf8.String(text), Utf8.String(message)));
      }
      return r;
    }
  }
}

/// <summary>
/// What a tool needs beside the model, as the C++ tool kit gives it: the exchange file beside
/// the program, strict numbers and layers, the refusal that leaves the file as the host wrote
/// it, the answer streamed and saved, and the exit codes (<see cref="ExitCode"/>).
/// </summary>
public static class Kit {
  /// <summary>ZAR_TEMP.TXT in the folder of the program (AppContext.BaseDirectory), where the
  /// host writes the selection, whatever the working folder.</summary>
  public static string ExchangePath {
    get { return Path.Combine(AppContext.BaseDirectory, "ZAR_TEMP.TXT"); }
  }

  /// <summary>A number given by a user, parsed strictly in any culture (see
  /// <see cref="Model.ParseNumber"/>); null when the text is none.</summary>
  /// <param name="text">The text.</param>
  public static double? ParseNumber(string text) { return Model.ParseNumber(text); }

  /// <summary>A layer in the form "G-L", each one hexadecimal digit ("0-3", "2-A", "2-a").</summary>
  /// <param name="text">The text.</param>
  /// <param name="group">Receives the layer group, 0 to 15.</param>
  /// <param name="layer">Receives the layer, 0 to 15.</param>
  /// <returns>false for any other text.</returns>
  public static bool TryParseLayer(string text, out int group, out int layer) {
    Loader.Ensure();
    group = layer = 0;
    if (text == null || text.IndexOf('\0') >= 0) return false;
    byte[] b;
    try {
      b = Utf8.Bytes(text, "text");
    } catch (ArgumentException) {
      return false;
    }
    return Native.tz37_parse_layer(b, out group, out layer) == 0;
  }

  /// <summary>A layer as "G-L" with capital hexadecimal digits ("2-A"), the form
  /// <see cref="TryParseLayer"/> reads; "?" for a group or layer outside 0 to 15.</summary>
  /// <param name="group">The layer group.</param>
  /// <param name="layer">The layer.</param>
  public static string FormatLayer(int group, int layer) {
    const string hex = "0123456789ABCDEF";
    return (group >= 0 && group < 16 ? hex[group].ToString() : "?") + "-" +
           (layer >= 0 && layer < 16 ? hex[layer].ToString() : "?");
  }

  /// <summary>Tells the user <paramref name="message"/>: on standard error as one line
  /// "NAME: message" (NAME: the running program's), or in a message box on Windows when no
  /// one would see standard error (a tool started by the host).</summary>
  /// <param name="message">The message.</param>
  public static void Tell(string message) {
    Loader.Ensure();
    Native.tz37_tell(Utf8.Bytes(message, "message"));
  }

  /// <summary>Tells the user <paramref name="message"/> and gives <paramref name="code"/>.</summary>
  /// <param name="code">The exit code to return from Main.</param>
  /// <param name="message">The message.</param>
  public static int Fail(ExitCode code, string message) {
    Tell(message);
    return (int)code;
  }

  /// <summary>Refuses the job safely: tells the user and gives <see cref="ExitCode.Refused"/>.
  /// Refuse before anything is saved: the exchange file then stays as the host wrote it, and
  /// the host changes nothing.</summary>
  /// <param name="message">Why, for the user.</param>
  public static int Refuse(string message) { return Fail(ExitCode.Refused, message); }

  /// <summary>Refuses when a send of the entities that <paramref name="keep"/> chooses would
  /// leave any out (block insertions, degenerate entities): after "hd" they would be gone.</summary>
  /// <param name="model">The model read.</param>
  /// <param name="keep">The entities the tool will send; null for all.</param>
  /// <returns>-1 to go on, else <see cref="ExitCode.Refused"/>.</returns>
  public static int RefuseLeftOut(Model model, Func<Entity, bool> keep = null) {
    if (model == null) throw new ArgumentNullException("model");
    LeftOut l = model.CountLeftOut(keep);
    if (l.Total == 0) return -1;
    var why = new List<string>();
    if (l.Blocks > 0) why.Add(l.Blocks + " block insertion(s)");
    if (l.DegenerateTotal > 0) why.Add(l.DegenerateTotal + " entit" + (l.DegenerateTotal == 1 ? "y" : "ies") + " that cannot be drawn");
    if (l.Unnamed > 0) why.Add(l.Unnamed + " entr" + (l.Unnamed == 1 ? "y" : "ies") + " of no record");
    return Refuse("the selection holds " + string.Join(" and ", why.ToArray()) +
                  ", which cannot be sent back: the file is left as it was");
  }

  /// <summary>Opens the exchange file as a tool does, telling the user why not.</summary>
  /// <param name="path">The file.</param>
  /// <param name="exit">Receives -1, or the exit code when the file cannot be used:
  /// <see cref="ExitCode.FileError"/> for a missing or unreadable file,
  /// <see cref="ExitCode.Refused"/> for one that is no exchange file or is damaged.</param>
  /// <param name="options"><see cref="OpenOptions.Any"/> to take any text file.</param>
  /// <returns>The model, or null.</returns>
  public static Model Open(string path, out int exit, OpenOptions options = OpenOptions.None) {
    exit = -1;
    try {
      return Model.Open(path, options);
    } catch (Tz37FormatException e) {
      exit = Refuse(e.Message);
    } catch (Tz37IOException e) {
      exit = Fail(ExitCode.FileError, e.Message);
    } catch (ArgumentException) {
      exit = Fail(ExitCode.FileError, "cannot read " + path + ": the name cannot be given as UTF-8");
    }
    return null;
  }

  /// <summary>
  /// Replaces the selection with the entities that <paramref name="keep"/> chooses and saves
  /// the answer over <paramref name="path"/>, streamed to it as it is made. Saved after a
  /// cancellation too: the host then finds no "hd" and no stale records.
  /// </summary>
  /// <param name="model">The model read.</param>
  /// <param name="path">The exchange file.</param>
  /// <param name="keep">True for an entity to send again; null for every entity.</param>
  /// <param name="cancel">Interrupts the send.</param>
  /// <returns><see cref="ExitCode.Done"/>, <see cref="ExitCode.FileError"/> (told) or
  /// <see cref="ExitCode.Aborted"/> (told).</returns>
  public static int SaveAnswer(Model model, string path, Func<Entity, bool> keep,
                               CancellationToken cancel = default(CancellationToken)) {
    if (model == null) throw new ArgumentNullException("model");
    try {
      model.StreamTo(path);  // a large selection is never held as lines
    } catch (Tz37IOException) {
      // No temporary file beside it: the lines are kept, and Save says why.
    }
    bool cancelled = false;
    try {
      if (keep == null) model.Replace(cancel);
      else model.Replace(keep, cancel);
    } catch (OperationCanceledException) {
      cancelled = true;
    }
    try {
      model.Save(path);
    } catch (Tz37IOException e) {
      return Fail(ExitCode.FileError, e.Message);
    }
    if (cancelled) return Fail(ExitCode.Aborted, "cancelled: no entity was written");
    return (int)ExitCode.Done;
  }
}

// Finds the native library, and says where it looked when it cannot.
static class Loader {
  static volatile bool ready;
  static readonly object gate = new object();
  static readonly List<string> looked = new List<string>();

  public static void Ensure() {
    if (ready) return;
    lock (gate) {
      if (ready) return;
      Resolver.Install(looked);
      try {
        int abi;
        Native.tz37_version(out abi);
      } catch (DllNotFoundException e) {
        throw new DllNotFoundException(Missing(), e);
      } catch (BadImageFormatException e) {
        throw new DllNotFoundException("tz37: the native library is for another processor: a 64-bit process needs the x86-64 " +
                                       LibraryFile() + ". " + Missing(), e);
      }
      ready = true;
    }
  }

  static string LibraryFile() {
    if (RuntimeInformation.IsOSPlatform(OSPlatform.Windows)) return "tz37.dll";
    if (RuntimeInformation.IsOSPlatform(OSPlatform.OSX)) return "libtz37.dylib";
    return "libtz37.so";
  }

  static string Missing() {
    var where = new List<string>();
    string env = Environment.GetEnvironmentVariable("TZ37_LIBRARY");
    where.Add("TZ37_LIBRARY" + (string.IsNullOrEmpty(env) ? " (not set)" : " = " + env));
    where.AddRange(looked);
    string dir = Path.GetDirectoryName(typeof(Loader).GetTypeInfo().Assembly.Location);
    if (!string.IsNullOrEmpty(dir)) where.Add("the assembly's folder " + dir);
    where.Add("the program's folder " + AppContext.BaseDirectory);
    if (RuntimeInformation.IsOSPlatform(OSPlatform.Windows)) {
      where.Add("the folders of PATH");
    } else {
      where.Add("LD_LIBRARY_PATH" + (string.IsNullOrEmpty(Environment.GetEnvironmentVariable("LD_LIBRARY_PATH"))
                                         ? " (not set)" : " = " + Environment.GetEnvironmentVariable("LD_LIBRARY_PATH")));
      where.Add("the system's library folders");
    }
    return "tz37: the native library " + LibraryFile() + " (x86-64) was not found; looked at: " +
           string.Join("; ", where.ToArray()) + ". Put it beside the program, install the package Tz37.Net " +
           "(runtimes/<rid>/native), or set TZ37_LIBRARY to its path.";
  }
}

// On .NET Core 3 and later: a resolver that takes TZ37_LIBRARY and the package's
// runtimes/<rid>/native folder first. Reached by reflection, since the assembly is built for
// netstandard2.0, which has no NativeLibrary; elsewhere (.NET Framework, Mono) the runtime's
// own search applies.
static class Resolver {
  static List<string> looked;

  public static void Install(List<string> into) {
    looked = into;
    Type nl = Type.GetType("System.Runtime.InteropServices.NativeLibrary, System.Runtime.InteropServices", false);
    Type del = Type.GetType("System.Runtime.InteropServices.DllImportResolver, System.Runtime.InteropServices", false);
    if (nl == null || del == null) return;
    MethodInfo set = nl.GetMethod("SetDllImportResolver", new[] {typeof(Assembly), del});
    if (set == null) return;
    Delegate d = Delegate.CreateDelegate(del, typeof(Resolver).GetMethod("Resolve", BindingFlags.Static | BindingFlags.NonPublic));
    try {
      set.Invoke(null, new object[] {typeof(Resolver).GetTypeInfo().Assembly, d});
    } catch (TargetInvocationException) {
      // A resolver was set already (by the program): it decides.
    }
  }

  static IntPtr Resolve(string name, Assembly assembly, DllImportSearchPath? path) {
    if (name != "tz37") return IntPtr.Zero;
    Type nl = Type.GetType("System.Runtime.InteropServices.NativeLibrary, System.Runtime.InteropServices", false);
    MethodInfo tryLoad = nl.GetMethod("TryLoad", new[] {typeof(string), typeof(IntPtr).MakeByRefType()});
    var candidates = new List<string>();
    string env = Environment.GetEnvironmentVariable("TZ37_LIBRARY");
    if (!string.IsNullOrEmpty(env)) candidates.Add(env);
    string dir = Path.GetDirectoryName(assembly.Location);
    if (!string.IsNullOrEmpty(dir)) {
      string file = RuntimeInformation.IsOSPlatform(OSPlatform.Windows) ? "tz37.dll" : "libtz37.so";
      string rid = (RuntimeInformation.IsOSPlatform(OSPlatform.Windows) ? "win-" : "linux-") +
                   RuntimeInformation.ProcessArchitecture.ToString().ToLowerInvariant();
      candidates.Add(Path.Combine(dir, "runtimes", rid, "native", file));
    }
    foreach (string c in candidates) {
      if (!File.Exists(c)) {
        if (!looked.Contains(c)) looked.Add(c + " (no such file)");
        continue;
      }
      var args = new object[] {c, IntPtr.Zero};
      if ((bool)tryLoad.Invoke(null, args)) return (IntPtr)args[1];
      looked.Add(c + " (could not be loaded)");
    }
    return IntPtr.Zero;  // the runtime's own search follows
  }
}

// UTF-8 by hand, for .NET Framework as well as current .NET.
static class Utf8 {
  static readonly UTF8Encoding Strict = new UTF8Encoding(false, true);

  // The string as UTF-8 with a terminating zero. A zero inside would cut it short, and an
  // unpaired surrogate has no UTF-8 form: both are refused rather than changed.
  public static byte[] Bytes(string s, string what) {
    if (s == null) throw new ArgumentNullException(what);
    if (s.IndexOf('\0') >= 0) throw new ArgumentException("the " + what + " holds a NUL character (U+0000)", what);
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

}
