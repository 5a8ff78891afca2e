// What the C# example tools share, as zar::kit::Tool for the C++ ones: the arguments,
// one-line messages named after the example, and the refusal of block insertions. The
// exit codes, the exchange file beside the program and the answer come from the binding's
// Tz37.Kit; a tool of your own needs no copy of this file (Kit.Tell names the program).
using System;
using System.IO;
using System.Text;
using Tz37;

namespace Tz37Examples {

class ExampleTool {
  public const int Done = (int)ExitCode.Done;                  // rewritten, or nothing to change
  public const int FileError = (int)ExitCode.FileError;        // FILE missing, unreadable or unwritable
  public const int BadArguments = (int)ExitCode.BadArguments;  // nothing read or written
  public const int Blocks = (int)ExitCode.Refused;             // refused: the file stays as the host wrote it

  readonly string name, usage;
  readonly int values;

  public string File { get; private set; }

  // `usage` is the line after "usage: ", `values` the number of arguments before FILE.
  public ExampleTool(string name, string usage, int values) {
    this.name = name;
    this.usage = usage;
    this.values = values;
  }

  // One line on standard error, "NAME: message", in UTF-8 whatever the console's code page;
  // returns `code`.
  public int Fail(int code, string message) {
    Write(Console.OpenStandardError(), name + ": " + message);
    return code;
  }

  // Takes the values and FILE (default: ZAR_TEMP.TXT beside the program) from the command
  // line; the values come first whatever they begin with, so "-0.5" is a value. Returns -1
  // to go on, else the exit code (after --help, 0).
  public int Arguments(string[] args, out string[] given) {
    given = null;
    if (args.Length == 1 && (args[0] == "--help" || args[0] == "-h")) {
      Write(Console.OpenStandardOutput(), "usage: " + usage);
      return Done;
    }
    if (args.Length < values || args.Length > values + 1) return Fail(BadArguments, "usage: " + usage);
    given = new string[values];
    Array.Copy(args, given, values);
    if (args.Length == values + 1) {
      File = args[values];
      if (File.StartsWith("-", StringComparison.Ordinal))
        return Fail(BadArguments, "unknown option '" + File + "' (usage: " + usage + ")");
    } else {
      File = Kit.ExchangePath;
    }
    return -1;
  }

  // Reads FILE; null with the exit code in `exit` when it cannot. A file that is no
  // exchange file, or whose text a zero byte cut short, is refused as the C++ kit's Tool
  // refuses it, in its words.
  public Model Read(out int exit) {
    exit = -1;
    Model m;
    try {
      m = Model.Open(File, OpenOptions.Any);
    } catch (IOException e) {
      exit = Fail(FileError, e.Message);
      return null;
    } catch (ArgumentException) {
      // A Windows name with an unpaired surrogate, which no UTF-8 path can name.
      exit = Fail(FileError, "cannot read " + File + ": the name cannot be given as UTF-8");
      return null;
    }
    ReadInfo r = m.ReadInfo;
    if (r.Cut)
      exit = Fail(Blocks, File + " is damaged: its text ends at a zero byte after line " + r.Lines +
                              ", so the rest of the selection was not read; it is left as it was");
    else if (!r.Exchange)
      exit = Fail(Blocks, File + " is no exchange file written by the host (no header, " + r.Skipped +
                              " line(s) that are no record): it is left as it was");
    if (exit < 0) return m;
    m.Dispose();
    return null;
  }

  // The library never sends block insertions, and after "hd" what becomes of the selected
  // ones lies with the host: a tool that must not lose them refuses before writing "hd".
  public int RefuseBlocks(Model m) {
    if (m.BlockCount == 0) return -1;
    return Fail(Blocks, "the selection holds " + m.BlockCount +
                            " block insertion(s), which cannot be sent back: " + File + " is left as it was");
  }

  // Replaces the selection with the entities that `keep` chooses, streamed to FILE and
  // saved over it.
  public int Replace(Model m, Func<Entity, bool> keep) {
    try {
      m.StreamTo(File);  // a large selection is never held as lines
    } catch (IOException) {
      // No temporary file beside it: the lines are kept, and Save says why.
    }
    m.Replace(keep);
    try {
      m.Save(File);
    } catch (IOException e) {
      return Fail(FileError, e.Message);
    }
    return Done;
  }

  static void Write(Stream s, string line) {
    byte[] b = new UTF8Encoding(false).GetBytes(line + Environment.NewLine);
    s.Write(b, 0, b.Length);
    s.Flush();
  }
}

}
