#!/usr/bin/env python3
"""Checks the release zip as a user receives it.

- the zip's name carries the CMake project version, and SHA256SUMS beside it is one
  sha256sum line for it with the right digest;
- the zip holds exactly tz37.exe, README-ja.txt, README-en.txt, LICENSE.txt and CHANGES.txt at
  its top level;
- every text file is UTF-8 with a byte-order mark and CR LF line ends (no bare LF or CR), and
  says what its source in the repository says;
- both guides name the version, and the top entry of CHANGES.txt is that version;
- every chapter of a guide's contents has its heading, in that order, every heading is in
  the contents, every reference to a chapter ("section 6", "6 章") names one that is
  there, and the two languages have the same chapters;
- every status line that a guide quotes is one the dialog can show, read from the dialog's
  own table of wordings in src/app/Unit1.cpp, and every wording of that table is explained
  in both guides; the guides say the same about blocks and about texts, in each language
  the same words, as often in one as in the other, and none of the 1.4.0 words that called
  deleted entities "left out" remains;
- tz37.exe is a 64-bit GUI program, stripped, that needs none of the MinGW run-time DLLs, and
  its version resource (read from the exe, as Explorer reads it) and its manifest carry the
  version;
- every function that tz37.exe imports statically is in VISTA_X64, the functions that the
  system DLLs of Windows Vista x64 export and that we have checked, so that the oldest Windows
  the guides name cannot be raised without notice. Functions loaded at run time (the
  per-monitor DPI ones) are not imports and do not count;
- sdk/ holds the library for tool authors and nothing else: tz37.dll, a 64-bit stripped DLL
  that needs no MinGW run-time DLL (its imports checked against the same list, plus the
  functions of DLL_EXTRA) and exports exactly the functions that tz37.h declares, all tz37_*;
  libtz37.dll.a, its import library; tz37.def, listing those exports; and
  include/tz37/tz37.h as in the repository; README-ja.txt and README-en.txt as sdk/ of the
  repository says them (the version put in for @VERSION@), in the Notepad form; the wheels
  python/tz37-<version>-py3-none-{win_amd64,linux_x86_64}.whl and the NuGet package
  nuget/Tz37.Net.<version>.nupkg, byte for byte those in the zip's folder when they lie
  there (tests/package/check_dist.py checks them), the Windows ones with this very
  tz37.dll inside; and tz37-cli.exe, a 64-bit console program, once the build defines it.

Usage: check_package.py dist/tz37-<version>-win-x64.zip
       check_package.py --guides README-ja.txt README-en.txt   (the guides' checks alone)
"""
import hashlib
import io
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zipfile

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BOM = b"\xef\xbb\xbf"
TEXT_SOURCES = {
    "README-ja.txt": "docs/README-ja.txt",
    "README-en.txt": "docs/README-en.txt",
    "LICENSE.txt": "LICENSE",
    "CHANGES.txt": "docs/CHANGES.txt",
}
RT_VERSION, RT_MANIFEST = 16, 24

# The oldest 64-bit Windows that tz37.exe runs on, as the guides and README.md state it.
OLDEST_WINDOWS = "Windows Vista"
# Functions that tz37.exe may import statically: each one is exported by the named DLL of
# Windows Vista x64 (Microsoft's documented minimum is that version or older; GetTickCount64,
# from the MinGW thread library, and CompareStringOrdinal, which the clean-up of leftover
# temporary files matches names with, came with Vista, so Windows XP x64 is out).
# msvcrt.dll is the system's C library, which the MinGW run-time links against. A new import
# must be checked against that Windows before it is added here: GetConsoleProcessList (which
# tells a console of the program's own, where a tool's message goes to a message box instead)
# came with Windows XP; GetFileType, GetStdHandle, SetEndOfFile and SetFilePointerEx (the
# streamed answer's temporary file) with Windows 2000.
VISTA_X64 = {
    "COMCTL32.dll": """InitCommonControlsEx""",
    "GDI32.dll": """CreateFontW CreateSolidBrush DeleteObject GetDeviceCaps GetTextMetricsW
        SelectObject SetBkColor SetBkMode SetTextColor""",
    "IMM32.dll": """ImmAssociateContext""",
    "KERNEL32.dll": """AddVectoredExceptionHandler CloseHandle CompareFileTime CompareStringOrdinal
        CreateEventA CreateFileW CreateSemaphoreA DeleteCriticalSection DeleteFileW
        DuplicateHandle EnterCriticalSection FileTimeToSystemTime FindClose FindFirstFileW
        FindNextFileW FlushFileBuffers FreeLibrary GetConsoleProcessList GetCurrentProcess
        GetCurrentProcessId
        GetCurrentThread GetCurrentThreadId GetFileAttributesW GetFileInformationByHandle
        GetFileSizeEx GetFileType GetHandleInformation GetLastError GetModuleFileNameW
        GetModuleHandleA
        GetModuleHandleExW GetModuleHandleW GetProcAddress GetProcessAffinityMask
        GetProcessTimes GetStartupInfoW GetStdHandle GetSystemTimeAdjustment
        GetSystemTimeAsFileTime
        GetThreadContext GetThreadPriority GetThreadTimes GetTickCount64
        InitializeCriticalSection IsDBCSLeadByte IsDBCSLeadByteEx IsDebuggerPresent
        LeaveCriticalSection LoadLibraryW MoveFileExW MultiByteToWideChar OpenProcess
        OutputDebugStringA QueryPerformanceCounter QueryPerformanceFrequency RaiseException
        ReadFile ReleaseSemaphore RemoveVectoredExceptionHandler ResetEvent ResumeThread
        RtlCaptureContext RtlLookupFunctionEntry RtlUnwindEx RtlVirtualUnwind SetEvent
        SetEndOfFile SetFilePointerEx SetLastError SetProcessAffinityMask SetSystemTime
        SetThreadContext SetThreadPriority
        SetUnhandledExceptionFilter Sleep SuspendThread TlsAlloc TlsGetValue TlsSetValue
        TryEnterCriticalSection VirtualProtect VirtualQuery WaitForMultipleObjects
        WaitForSingleObject WideCharToMultiByte WriteFile __C_specific_handler""",
    "USER32.dll": """AdjustWindowRectEx BeginPaint CreateWindowExW DefWindowProcW DestroyWindow
        DispatchMessageW DrawEdge DrawFocusRect DrawTextW EndPaint FillRect FrameRect GetAncestor
        GetAsyncKeyState GetClientRect GetDC GetFocus GetMessageW GetMonitorInfoW
        GetNextDlgTabItem GetSysColor GetSysColorBrush GetSystemMetrics GetWindowLongPtrW
        GetWindowPlacement GetWindowRect InflateRect InvalidateRect IsChild IsDialogMessageW
        IsIconic IsWindow IsWindowVisible LoadCursorW LoadIconW LoadImageW MessageBoxW
        MonitorFromRect MoveWindow OffsetRect PostQuitMessage RedrawWindow RegisterClassExW
        ReleaseDC SendMessageW SetFocus SetForegroundWindow SetWindowLongPtrW SetWindowPos
        SetWindowTextW ShowWindow TranslateMessage UpdateWindow""",
    "msvcrt.dll": """___lc_codepage_func ___mb_cur_max_func __iob_func __set_app_type
        __setusermatherr __wgetmainargs __winitenv _amsg_exit _assert _beginthreadex _cexit
        _close _commode _endthreadex _errno _fmode _initterm _lock _onexit _read _setjmp _strdup
        _ultoa _unlock _wcmdln abort calloc exit fflush fprintf fputc fputs fputwc free fwprintf
        fwrite localeconv
        longjmp malloc memchr memcmp memcpy memmove memset printf realloc signal strchr strcmp
        strerror strlen strncmp vfprintf wcslen""",
}
VISTA_X64 = {dll.lower(): set(names.split()) for dll, names in VISTA_X64.items()}
# What tz37.dll imports beyond tz37.exe (the file system and C library functions behind the
# reads, saves and temporary files of the C interface, and log10 and tolower of the answer's
# drawing and check); each one is in Windows 2000 or XP already, so in Vista x64.
DLL_EXTRA = {
    "KERNEL32.dll": """CreateHardLinkW FindFirstVolumeW FindNextVolumeW FindVolumeClose
        FormatMessageA GetDiskFreeSpaceExW GetFileType GetFullPathNameW GetTempPathW
        GetVolumeInformationW LocalFree RemoveDirectoryW SetEndOfFile SetFilePointer""",
    "msvcrt.dll": """_fdopen _fileno _findclose _fstat64 _get_osfhandle _lock _lseeki64 _telli64
        _unlock _wchdir _wchmod _wfindfirst64 _wfindnext64 _wfopen _wfullpath _wgetcwd _wmkdir
        _wopen _wstat64 _wutime64 _write fclose fflush fopen iswctype setlocale setvbuf strcoll
        strftime strxfrm tolower towlower towupper wcscat wcscmp wcscoll wcscpy wcsftime wcsxfrm
        log10""",
}
DLL_EXTRA = {dll.lower(): set(names.split()) for dll, names in DLL_EXTRA.items()}
SDK_FILES = ["sdk/tz37.dll", "sdk/libtz37.dll.a", "sdk/tz37.def", "sdk/include/tz37/tz37.h",
             "sdk/README-ja.txt", "sdk/README-en.txt"]


def sdk_packages(version):
    """The packages for each language in sdk/, and tz37-cli.exe when the build has it."""
    v = ".".join(map(str, version))
    names = [f"sdk/python/tz37-{v}-py3-none-win_amd64.whl", f"sdk/python/tz37-{v}-py3-none-linux_x86_64.whl",
             f"sdk/nuget/Tz37.Net.{v}.nupkg"]
    if cli_is_built():
        names.append("sdk/tz37-cli.exe")
    return names


def cli_is_built():
    """Whether the CMake project defines the command-line tool for authors."""
    for folder, _, files in os.walk(os.path.join(REPO, "src")):
        if "CMakeLists.txt" in files:
            with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as f:
                if re.search(r"\btz37[-_]cli\b", f.read()):
                    return True
    return False


class Problems(list):
    def check(self, ok, message):
        if not ok:
            self.append(message)
        return ok


def cmake_version():
    with open(os.path.join(REPO, "CMakeLists.txt"), encoding="utf-8") as f:
        m = re.search(r"^project\(tz37 VERSION ([0-9]+)\.([0-9]+)\.([0-9]+)\b", f.read(), re.M)
    if not m:
        sys.exit("CMakeLists.txt: no 'project(tz37 VERSION x.y.z' line")
    return tuple(int(g) for g in m.groups())


# ---- the guides' chapters -------------------------------------------------------------------

CONTENTS_TITLES = ("Contents", "目次")
CONTENTS_ENTRY = re.compile(r"^\s+([0-9]+)\.\s+(\S.*?)\s*$")
HEADING = re.compile(r"^([0-9]+)\.\s+(\S.*?)\s*$")
UNDERLINE = re.compile(r"^-{3,}\s*$")
CHAPTER_REFERENCE = re.compile(r"\bsection ([0-9]+)|([0-9]+) 章")


def guide_chapters(text):
    """([(number, title)] of the contents, [(number, title)] of the headings, [referenced numbers]).

    A heading is a line "N. Title" with a line of hyphens under it."""
    lines = text.replace("\r\n", "\n").split("\n")
    contents = []
    for i, line in enumerate(lines):
        if line.strip() in CONTENTS_TITLES:
            for entry in lines[i + 1:]:
                m = CONTENTS_ENTRY.match(entry)
                if not m:
                    break
                contents.append((int(m.group(1)), m.group(2)))
            break
    headings = []
    for line, under in zip(lines, lines[1:]):
        m = HEADING.match(line)
        if m and UNDERLINE.match(under):
            headings.append((int(m.group(1)), m.group(2)))
    references = [int(next(g for g in m.groups() if g)) for m in CHAPTER_REFERENCE.finditer(text)]
    return contents, headings, references


def check_guide_chapters(guides):
    """Problems with the chapters of the guides {name: text}, one language each."""
    problems = []
    numbers = {}
    for name, text in guides.items():
        contents, headings, references = guide_chapters(text)
        if not contents:
            problems.append(f"{name}: no contents")
        for chapter in contents:
            if chapter not in headings:
                problems.append(f"{name}: chapter {chapter[0]} \"{chapter[1]}\" of the contents "
                                "has no heading")
        for chapter in headings:
            if chapter not in contents:
                problems.append(f"{name}: the heading {chapter[0]} \"{chapter[1]}\" is not in "
                                "the contents")
        if [n for n, _ in headings] != sorted(n for n, _ in headings):
            problems.append(f"{name}: the headings are not in order")
        if [n for n, _ in contents] != list(range(1, len(contents) + 1)):
            problems.append(f"{name}: the contents are not numbered 1, 2, 3, ...")
        there = {n for n, _ in headings}
        for n in sorted(set(references) - there):
            problems.append(f"{name}: a reference to chapter {n}, which has no heading")
        numbers[name] = [n for n, _ in contents]
    if len(set(map(tuple, numbers.values()))) > 1:
        problems.append("the guides have different chapters: "
                        + "; ".join(f"{name} {chapters}" for name, chapters in numbers.items()))
    return problems


# ---- the guides' words ------------------------------------------------------------------

APP_SOURCE = "src/app/Unit1.cpp"
# A count as the dialog shows it: grouped by commas.
COUNT = r"(?:0|[1-9][0-9]{0,2}(?:,[0-9]{3})*)"
# What makes a quoted text a status line: a count of entities, the exchange file's name in
# front of Japanese, or one of the sentences that say there is nothing to change.
STATUS_SHAPE = re.compile(r"[0-9] 個|^ZAR_TEMP\.TXT [^\x00-\x7f]|図形[がは]ありません$|^ＯＫを")
# The statements that the guides make about blocks and about texts, one wording in each
# language: a guide says them as often as the other one does, at least once.
STATEMENTS = {
    "blocks": ("tz37 はブロックを書き戻しません。選択したブロックが OK のあとどうなるかは、"
               "CAD プログラム次第です。",
               "tz37 does not write blocks back. What becomes of selected blocks after OK is "
               "up to the CAD program."),
    "texts": ("ただし文字と寸法値は、同じ大きさの任意サイズ（文字種 0）で書き直されます。",
              "Texts and dimension values, however, are written again as free-size text "
              "(text kind 0) of the same size."),
}
# Words of 1.4.0's status line that called entities deleted by OK "left out" or "no change".
STALE = {"ja": ("対象外", "変更なし"), "en": ("left out",)}


def status_wordings(source):
    """The lines that the status line can show, from the table of wordings in the dialog's
    source: the string members of struct TStatusWordings, each split at its line feeds."""
    table = re.search(r"struct TStatusWordings \{(.*?)\n\};", source, re.S)
    if not table:
        return []
    lines = []
    for w in re.findall(r'std::u16string_view \w+ = u"((?:[^"\\]|\\.)*)";', table.group(1)):
        lines.extend(w.split("\\n"))
    return lines


def wording_pattern(wording):
    """A wording as a pattern: its {n}, {b} and {d} stand for counts."""
    return re.compile(re.sub(r"\\\{[nbd]\\\}", lambda _: COUNT, re.escape(wording)) + "$")


def guide_language(text):
    return "ja" if "目次" in text else "en"


def joined(text, language):
    """The guide's text with its lines joined: Japanese is joined without a space where
    either side is not ASCII, English always with one."""
    def join(m):
        a, b = m.group(1), m.group(2)
        return a + ("" if language == "ja" and (ord(a) > 127 or ord(b) > 127) else " ")
    return re.sub(r"(\S)[ \t]*\n[ \t]*(?=(\S))", join, text.replace("\r\n", "\n"))


def quoted_status_lines(text, language):
    """The status lines that a guide quotes: quoted texts (「...」 or "...") and the first
    column of indented example lines, those shaped like a status line."""
    # Quotations are looked for in the joined text, so that one wrapped onto the next line
    # is found whole.
    quotes = re.findall(r"「([^」]*)」" if language == "ja" else r'"([^"]*)"',
                        joined(text, language))
    for line in text.replace("\r\n", "\n").split("\n"):
        if line.startswith("     "):
            quotes.append(re.split(r"\s{2,}", line.strip())[0])
    return [q for q in quotes if STATUS_SHAPE.search(q)]


def check_guide_words(guides, source):
    """Problems with what the guides {name: text} say of the status line, blocks and texts."""
    problems = []
    wordings = status_wordings(source)
    if not wordings:
        return [f"{APP_SOURCE}: no table of status-line wordings (struct TStatusWordings)"]
    patterns = [wording_pattern(w) for w in wordings]
    counts = {}
    for name, text in guides.items():
        language = guide_language(text)
        quoted = quoted_status_lines(text, language)
        for q in quoted:
            if not any(p.match(q) for p in patterns):
                problems.append(f"{name}: quotes the status line \"{q}\", which the dialog cannot show")
        for w, p in zip(wordings, patterns):
            if not any(p.match(q) for q in quoted):
                problems.append(f"{name}: does not explain the status line \"{w}\"")
        flat = joined(text, language)
        for word in STALE[language]:
            if word in flat:
                problems.append(f"{name}: still says \"{word}\"")
        for topic, statement in STATEMENTS.items():
            n = flat.count(statement[0 if language == "ja" else 1])
            if n == 0:
                problems.append(f"{name}: does not make the statement on {topic}")
            counts.setdefault(topic, {})[name] = n
    for topic, by_guide in counts.items():
        if len(set(by_guide.values())) > 1:
            problems.append(f"the guides make the statement on {topic} unequally often: "
                            + ", ".join(f"{n} {k} times" for n, k in by_guide.items()))
    return problems


def read_app_source():
    with open(os.path.join(REPO, APP_SOURCE), encoding="utf-8") as f:
        return f.read()


# ---- PE reading -------------------------------------------------------------------------

class PeImage:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        (self.machine, nsections, _, self.symbol_table, self.symbol_count, opt_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        opt = pe + 24
        self.magic = struct.unpack_from("<H", data, opt)[0]
        if self.magic != 0x20B:
            raise ValueError(f"optional header magic {self.magic:#x}, not PE32+")
        self.subsystem = struct.unpack_from("<H", data, opt + 68)[0]
        ndirs = struct.unpack_from("<I", data, opt + 108)[0]
        self.dirs = [struct.unpack_from("<II", data, opt + 112 + 8 * i) for i in range(ndirs)]
        self.sections = []
        for i in range(nsections):
            s = opt + opt_size + 40 * i
            vsize, va, raw_size, raw_ptr = struct.unpack_from("<IIII", data, s + 8)
            self.sections.append((va, max(vsize, raw_size), raw_ptr))

    def offset(self, rva):
        for va, size, raw in self.sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError(f"RVA {rva:#x} lies in no section")

    def cstring(self, rva):
        off = self.offset(rva)
        return self.data[off:self.data.index(b"\0", off)].decode("ascii", "replace")

    def imports(self):
        """[(DLL name, [function names; "#n" for an import by ordinal n])] in table order."""
        rva, size = self.dirs[1]
        found = []
        if not size:
            return found
        off = self.offset(rva)
        while True:
            desc = struct.unpack_from("<IIIII", self.data, off)
            if desc == (0, 0, 0, 0, 0):
                return found
            functions = []
            thunk = self.offset(desc[0] or desc[4])  # the name table, else the address table
            while True:
                entry = struct.unpack_from("<Q", self.data, thunk)[0]
                if entry == 0:
                    break
                if entry & (1 << 63):
                    functions.append(f"#{entry & 0xFFFF}")
                else:
                    functions.append(self.cstring(entry + 2))  # past the 2-byte hint
                thunk += 8
            found.append((self.cstring(desc[3]), functions))
            off += 20

    def exports(self):
        """(names in the name table, number of exported functions, names or not)."""
        rva, size = self.dirs[0]
        if not size:
            return [], 0
        off = self.offset(rva)
        functions, count = struct.unpack_from("<II", self.data, off + 20)
        names = struct.unpack_from("<I", self.data, off + 32)[0]
        names = self.offset(names)
        found = [self.cstring(struct.unpack_from("<I", self.data, names + 4 * i)[0]) for i in range(count)]
        return found, functions

    def imported_dlls(self):
        return [dll for dll, _ in self.imports()]

    def resources(self):
        """{(type, name, language): bytes} of the resource tree (ids only; names as strings)."""
        rva, size = self.dirs[2]
        found = {}
        if not size:
            return found
        base = self.offset(rva)

        def entries(dir_off):
            named, ids = struct.unpack_from("<HH", self.data, base + dir_off + 12)
            for i in range(named + ids):
                name, target = struct.unpack_from("<II", self.data, base + dir_off + 16 + 8 * i)
                if name & 0x80000000:
                    p = base + (name & 0x7FFFFFFF)
                    n = struct.unpack_from("<H", self.data, p)[0]
                    name = self.data[p + 2:p + 2 + 2 * n].decode("utf-16-le")
                yield name, target

        for rtype, t in entries(0):
            for rname, n in entries(t & 0x7FFFFFFF):
                for lang, leaf in entries(n & 0x7FFFFFFF):
                    data_rva, data_size = struct.unpack_from("<II", self.data, base + leaf)
                    off = self.offset(data_rva)
                    found[(rtype, rname, lang)] = self.data[off:off + data_size]
        return found


def version_nodes(buf, off=0):
    """One node of a VS_VERSIONINFO tree: (key, value, children); value is text for text nodes."""
    length, value_len, value_type = struct.unpack_from("<HHH", buf, off)
    end = off + length
    key_end = off + 6
    while buf[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = buf[off + 6:key_end].decode("utf-16-le")
    p = (key_end + 2 + 3) & ~3
    if value_type == 1:
        raw = buf[p:min(end, p + 2 * value_len)]
        value = raw.decode("utf-16-le", "replace").split("\0", 1)[0]
        p += 2 * value_len
    else:
        value = buf[p:p + value_len]
        p += value_len
    p = (p + 3) & ~3
    children = []
    while p < end:
        child_len = struct.unpack_from("<H", buf, p)[0]
        if child_len == 0:
            break
        children.append(version_nodes(buf, p))
        p = (p + child_len + 3) & ~3
    return key, value, children


def read_version_resource(res):
    """FILEVERSION and PRODUCTVERSION as tuples, and the strings of every string table."""
    key, fixed, children = version_nodes(res)
    if key != "VS_VERSION_INFO":
        raise ValueError(f"version resource key {key!r}")
    sig, _, fms, fls, pms, pls = struct.unpack_from("<6I", fixed)
    if sig != 0xFEEF04BD:
        raise ValueError(f"VS_FIXEDFILEINFO signature {sig:#x}")
    split = lambda ms, ls: (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    strings = {}
    for ckey, _, tables in children:
        if ckey == "StringFileInfo":
            for _, _, entries in tables:
                for skey, svalue, _ in entries:
                    strings[skey] = svalue
    return split(fms, fls), split(pms, pls), strings


# ---- the checks ---------------------------------------------------------------------------

def check_sums(zip_path, problems):
    sums = os.path.join(os.path.dirname(zip_path), "SHA256SUMS")
    if not problems.check(os.path.exists(sums), f"{sums} is missing"):
        return
    with open(sums, "rb") as f:
        text = f.read()
    with open(zip_path, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    expected = f"{digest}  {os.path.basename(zip_path)}\n".encode()
    problems.check(text == expected, f"SHA256SUMS holds {text!r}, expected {expected!r}")


def check_text(name, data, problems):
    """The Notepad form; returns the text as in the repository (LF, no BOM) or None."""
    if not problems.check(data.startswith(BOM), f"{name}: no UTF-8 byte-order mark"):
        return None
    try:
        text = data[3:].decode("utf-8")
    except UnicodeDecodeError as e:
        problems.append(f"{name}: not valid UTF-8 ({e})")
        return None
    bare_lf = len(re.findall(r"(?<!\r)\n", text))
    bare_cr = len(re.findall(r"\r(?!\n)", text))
    problems.check(bare_lf == 0 and bare_cr == 0,
                   f"{name}: {bare_lf} line(s) ended by a bare LF, {bare_cr} by a bare CR")
    problems.check(text.endswith("\r\n"), f"{name}: the last line has no CR LF")
    problems.check("\ufeff" not in text, f"{name}: a second byte-order mark inside")
    return text.replace("\r\n", "\n")


def check_exe(data, version, problems):
    v4 = version + (0,)
    pe = PeImage(data)
    problems.check(pe.machine == 0x8664, f"tz37.exe: machine {pe.machine:#x}, not x86-64")
    problems.check(pe.subsystem == 2, f"tz37.exe: subsystem {pe.subsystem}, not a GUI program")
    problems.check(pe.symbol_table == 0 and pe.symbol_count == 0,
                   f"tz37.exe: not stripped ({pe.symbol_count} COFF symbols)")
    dlls = pe.imported_dlls()
    runtime = [d for d in dlls if d.lower().startswith("lib")]
    problems.check(not runtime, f"tz37.exe needs DLLs that Windows lacks: {runtime}")

    res = pe.resources()
    versions = [v for (t, _, _), v in res.items() if t == RT_VERSION]
    if problems.check(len(versions) == 1, f"tz37.exe: {len(versions)} version resources"):
        file_v, product_v, strings = read_version_resource(versions[0])
        text = ".".join(map(str, version))
        problems.check(file_v == v4, f"FILEVERSION {file_v}, expected {v4}")
        problems.check(product_v == v4, f"PRODUCTVERSION {product_v}, expected {v4}")
        for key in ("FileVersion", "ProductVersion"):
            problems.check(strings.get(key) == text, f"{key} {strings.get(key)!r}, expected {text!r}")
        print(f"version resource of tz37.exe: FILEVERSION {'.'.join(map(str, file_v))}, "
              f"PRODUCTVERSION {'.'.join(map(str, product_v))}, "
              + ", ".join(f"{k} {v!r}" for k, v in sorted(strings.items())))
    manifests = [v for (t, _, _), v in res.items() if t == RT_MANIFEST]
    if problems.check(len(manifests) == 1, f"tz37.exe: {len(manifests)} manifests"):
        root = ET.fromstring(manifests[0])
        ident = root.find("{urn:schemas-microsoft-com:asm.v1}assemblyIdentity")
        got = ident.get("version") if ident is not None else None
        want = ".".join(map(str, v4))
        problems.check(got == want, f"manifest assemblyIdentity version {got!r}, expected {want!r}")
        print(f"manifest of tz37.exe: assemblyIdentity version {got!r}")
    print(f"tz37.exe imports: {', '.join(dlls)}")
    check_imports(pe.imports(), problems)


def check_imports(imports, problems):
    """Every statically imported function is one that the oldest Windows named exports."""
    count = unknown = 0
    for dll, functions in imports:
        known = VISTA_X64.get(dll.lower(), set())
        for f in functions:
            count += 1
            if not problems.check(f in known, f"tz37.exe imports {f} from {dll}, which is not in "
                                              f"the list of {OLDEST_WINDOWS} x64 functions: check "
                                              "the Windows version it needs before adding it"):
                unknown += 1
    print(f"tz37.exe imports {count} functions from {len(imports)} DLLs; "
          f"{count - unknown} of them are in the list of {OLDEST_WINDOWS} x64 functions")


def header_functions():
    """The functions that include/tz37/tz37.h declares for export."""
    with open(os.path.join(REPO, "include/tz37/tz37.h"), encoding="utf-8") as f:
        return set(re.findall(r"\bTZ37_API\b[^;]*?\b(tz37_\w+)\s*\(", f.read()))


def check_sdk(members, problems):
    """sdk/: the DLL, its import library and .def, and the header."""
    header = members.get("sdk/include/tz37/tz37.h")
    if header is not None:
        with open(os.path.join(REPO, "include/tz37/tz37.h"), "rb") as f:
            problems.check(header == f.read(), "sdk/include/tz37/tz37.h differs from include/tz37/tz37.h")
    declared = header_functions()
    problems.check(len(declared) >= 10, f"tz37.h declares only {len(declared)} functions for export")

    exports = []
    if "sdk/tz37.dll" in members:
        try:
            pe = PeImage(members["sdk/tz37.dll"])
            problems.check(pe.machine == 0x8664, f"tz37.dll: machine {pe.machine:#x}, not x86-64")
            problems.check(pe.characteristics & 0x2000, "tz37.dll is not a DLL")
            problems.check(pe.symbol_table == 0 and pe.symbol_count == 0,
                           f"tz37.dll: not stripped ({pe.symbol_count} COFF symbols)")
            exports, functions = pe.exports()
            imports = pe.imports()
        except (ValueError, struct.error) as e:
            problems.append(f"tz37.dll cannot be read as a Windows DLL: {e}")
        else:
            problems.check(functions == len(exports), f"tz37.dll exports {functions} functions, "
                                                      f"{functions - len(exports)} of them by number only")
            strays = sorted(n for n in exports if not n.startswith("tz37_"))
            problems.check(not strays, f"tz37.dll exports names other than tz37_*: {strays[:20]}")
            problems.check(set(exports) == declared,
                           f"tz37.dll exports {sorted(set(exports) - declared)} beyond tz37.h, and lacks "
                           f"{sorted(declared - set(exports))} of it")
            print(f"tz37.dll exports {len(exports)} functions, all tz37_*; "
                  f"imports {', '.join(d for d, _ in imports)}")
            count = 0
            for dll, names in imports:
                known = VISTA_X64.get(dll.lower(), set()) | DLL_EXTRA.get(dll.lower(), set())
                problems.check(dll.lower() in VISTA_X64, f"tz37.dll needs {dll}, which is no system DLL "
                                                         "of those tz37.exe may use")
                for n in names:
                    count += problems.check(n in known, f"tz37.dll imports {n} from {dll}, which is not in "
                                                        f"the list of {OLDEST_WINDOWS} x64 functions")
            print(f"tz37.dll imports {sum(len(n) for _, n in imports)} functions; {count} of them "
                  f"are in the list of {OLDEST_WINDOWS} x64 functions")
    if "sdk/tz37.def" in members and exports:
        lines = members["sdk/tz37.def"].decode("ascii", "replace").split("\r\n")
        problems.check(lines[:2] == ["LIBRARY tz37.dll", "EXPORTS"] and
                       [l.strip() for l in lines[2:] if l.strip()] == exports,
                       "sdk/tz37.def does not list the exports of tz37.dll")
    if "sdk/libtz37.dll.a" in members:
        implib = members["sdk/libtz37.dll.a"]
        problems.check(implib.startswith(b"!<arch>\n") and b"tz37.dll" in implib,
                       "sdk/libtz37.dll.a is no import library of tz37.dll")


def check_sdk_packages(members, dist, version, problems):
    """The READMEs for authors, the wheels, the NuGet package and tz37-cli.exe in sdk/."""
    for lang in ("ja", "en"):
        name = f"sdk/README-{lang}.txt"
        if name not in members:
            continue
        text = check_text(name, members[name], problems)
        with open(os.path.join(REPO, name), encoding="utf-8") as f:
            source = f.read().replace("@VERSION@", version)
        problems.check(text == source, f"{name} does not say what {name} of the repository says")
        # Each file of the folder is named where it is said which language it serves.
        for other in members:
            if text and other.startswith("sdk/") and not other.startswith("sdk/README-"):
                problems.check(other[len("sdk/"):] in text, f"{name} does not name {other[len('sdk/'):]}")
    dll = members.get("sdk/tz37.dll")
    for name, data in members.items():
        if not name.startswith(("sdk/python/", "sdk/nuget/")):
            continue
        beside = os.path.join(dist, os.path.basename(name))
        if os.path.exists(beside):
            with open(beside, "rb") as f:
                problems.check(f.read() == data, f"{name} differs from {beside}")
        try:
            with zipfile.ZipFile(io.BytesIO(data)) as z:
                inner = {"win_amd64": "tz37/tz37.dll"}.get(name.rsplit("-", 1)[-1][:-4]) or \
                    ("runtimes/win-x64/native/tz37.dll" if name.endswith(".nupkg") else None)
                if inner and dll is not None:
                    problems.check(z.read(inner) == dll, f"{name}: {inner} is not sdk/tz37.dll")
        except (zipfile.BadZipFile, KeyError) as e:
            problems.append(f"{name}: {e}")
    if "sdk/tz37-cli.exe" in members:
        try:
            pe = PeImage(members["sdk/tz37-cli.exe"])
            problems.check(pe.machine == 0x8664 and pe.subsystem == 3,
                           "sdk/tz37-cli.exe is no 64-bit console program")
        except (ValueError, struct.error) as e:
            problems.append(f"sdk/tz37-cli.exe cannot be read as a Windows program: {e}")


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "--guides":
        guides = {}
        for path in sys.argv[2:]:
            with open(path, encoding="utf-8-sig") as f:
                guides[path] = f.read()
        problems = check_guide_chapters(guides) + check_guide_words(guides, read_app_source())
        for p in problems:
            print(p)
        print("guide chapters and words: " + ("FAILED" if problems else "passed"))
        return 1 if problems else 0
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    zip_path = os.path.abspath(sys.argv[1])
    version = cmake_version()
    text_version = ".".join(map(str, version))
    problems = Problems()

    problems.check(os.path.basename(zip_path) == f"tz37-{text_version}-win-x64.zip",
                   f"zip name {os.path.basename(zip_path)}, expected tz37-{text_version}-win-x64.zip")
    check_sums(zip_path, problems)

    with zipfile.ZipFile(zip_path) as z:
        problems.check(z.testzip() is None, "a member fails its CRC check")
        infos = z.infolist()
        print(f"{os.path.basename(zip_path)}: {os.path.getsize(zip_path)} bytes")
        for i in infos:
            print(f"  {i.file_size:9}  {i.filename}")
        names = [i.filename for i in infos]
        wanted = ["tz37.exe", *TEXT_SOURCES, *SDK_FILES, *sdk_packages(version)]
        problems.check(sorted(names) == sorted(wanted), f"zip holds {names}, expected {wanted}")
        members = {n: z.read(n) for n in names if n in wanted}

    texts = {}
    for name, source in TEXT_SOURCES.items():
        if name not in members:
            continue
        text = check_text(name, members[name], problems)
        if text is None:
            continue
        texts[name] = text
        with open(os.path.join(REPO, source), encoding="utf-8") as f:
            problems.check(text == f.read(), f"{name} does not say what {source} says")
    for name in ("README-ja.txt", "README-en.txt"):
        if name in texts:
            problems.check(text_version in texts[name], f"{name} does not name version {text_version}")
    if "CHANGES.txt" in texts:
        top = re.search(r"^([0-9]+\.[0-9]+\.[0-9]+)\b", texts["CHANGES.txt"], re.M)
        problems.check(top is not None and top.group(1) == text_version,
                       f"the top entry of CHANGES.txt is {top.group(1) if top else None}, "
                       f"expected {text_version}")

    guides = {n: texts[n] for n in ("README-ja.txt", "README-en.txt") if n in texts}
    problems.extend(check_guide_chapters(guides))
    problems.extend(check_guide_words(guides, read_app_source()))

    if "tz37.exe" in members:
        try:
            check_exe(members["tz37.exe"], version, problems)
        except (ValueError, struct.error, ET.ParseError) as e:
            problems.append(f"tz37.exe cannot be read as a Windows program: {e}")

    check_sdk(members, problems)
    check_sdk_packages(members, os.path.dirname(zip_path), text_version, problems)

    if problems:
        print("package check FAILED:\n  " + "\n  ".join(problems))
        return 1
    print(f"package check passed: {os.path.basename(zip_path)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
