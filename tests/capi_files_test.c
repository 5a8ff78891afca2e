/* The shared library from a C program, as a tool in another language uses it: files with
 * Japanese text in a folder with Japanese and a space in its name, read, moved or thinned,
 * the selection replaced and saved, and the bytes compared with what the C++ examples move
 * and delete-texts write for the same files (tests/data/capi). Runs natively against
 * libtz37.so and under Wine against tz37.dll, so both give the same bytes.
 *
 *   capi_files_test WORK-FOLDER DATA-FOLDER
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <tz37/tz37.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

static int failed, passed;

static void check(const char* name, int ok, const char* detail) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    printf("FAIL %s%s%s\n", name, detail ? ": " : "", detail ? detail : "");
  }
}

/* Files by UTF-8 path, as the library takes them. */
static FILE* open_utf8(const char* path, const char* mode) {
#ifdef _WIN32
  wchar_t wpath[1024], wmode[8];
  if (!MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wpath, 1024)) return NULL;
  if (!MultiByteToWideChar(CP_UTF8, 0, mode, -1, wmode, 8)) return NULL;
  return _wfopen(wpath, wmode);
#else
  return fopen(path, mode);
#endif
}

static int make_folder(const char* path) {
#ifdef _WIN32
  wchar_t wpath[1024];
  if (!MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wpath, 1024)) return 0;
  return CreateDirectoryW(wpath, NULL) || GetLastError() == ERROR_ALREADY_EXISTS;
#else
  return mkdir(path, 0777) == 0 || access(path, F_OK) == 0;
#endif
}

/* The whole file in a buffer that the caller frees; null when it cannot be read. */
static char* slurp(const char* path, size_t* size) {
  FILE* f = open_utf8(path, "rb");
  char* data = NULL;
  size_t n = 0, cap = 0, got;
  if (!f) return NULL;
  do {
    if (n == cap) {
      char* more = realloc(data, cap = cap * 2 + 4096);
      if (!more) break;
      data = more;
    }
    got = fread(data + n, 1, cap - n, f);
    n += got;
  } while (got > 0);
  fclose(f);
  *size = n;
  return data;
}

static int copy_file(const char* from, const char* to) {
  size_t n = 0;
  char* data = slurp(from, &n);
  FILE* f = data ? open_utf8(to, "wb") : NULL;
  int ok = f && fwrite(data, 1, n, f) == n;
  if (f) ok = fclose(f) == 0 && ok;
  free(data);
  return ok;
}

static int same_file(const char* a, const char* b) {
  size_t na = 0, nb = 0;
  char* da = slurp(a, &na);
  char* db = slurp(b, &nb);
  int same = da && db && na == nb && memcmp(da, db, na) == 0;
  free(da);
  free(db);
  return same;
}

/* One tool's run, as the C++ example does it: read `given`, moved by (-0.5, 10) when
 * `move`, else its texts left out; "hd" and the rest saved over the file; compared with
 * `want`. */
static void run_tool(const char* folder, const char* data, const char* given, const char* want,
                     int move) {
  char from[1024], path[1024], expected[1024], name[1200];
  tz37_model* m = tz37_model_new();
  unsigned char* keep;
  int32_t i, n;
  int st;
  snprintf(from, sizeof from, "%s/%s", data, given);
  snprintf(path, sizeof path, "%s/選択 %s", folder, given);
  snprintf(expected, sizeof expected, "%s/%s", data, want);
  snprintf(name, sizeof name, "%s to %s", given, want);
  check(name, m && copy_file(from, path), "cannot copy the file into the folder");
  if (!m) return;

  st = tz37_read(m, path);
  check(name, st == TZ37_OK, tz37_last_error(m));
  n = tz37_entity_count(m);
  keep = malloc((size_t)n + 1);
  for (i = 0; i < n; ++i) keep[i] = (unsigned char)(move || tz37_entity_kind(m, i) != 4);
  if (move) check(name, tz37_move(m, -0.5, 10) == TZ37_OK, tz37_last_error(m));
  check(name, tz37_replace_kept(m, keep) == TZ37_OK, tz37_last_error(m));
  check(name, tz37_save(m, path) == TZ37_OK, tz37_last_error(m));
  check(name, same_file(path, expected), "the bytes differ from the C++ example's");
  free(keep);
  tz37_model_free(m);
}

#ifdef _WIN32
/* The arguments as UTF-8 whatever the ANSI code page: the build may lie in any folder. */
static char* utf8_arg(const wchar_t* w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, NULL, 0, NULL, NULL);
  char* s = malloc((size_t)n);
  WideCharToMultiByte(CP_UTF8, 0, w, -1, s, n, NULL, NULL);
  return s;
}
int wmain(int argc, wchar_t** wargv) {
  char* argv[3] = {NULL, NULL, NULL};
  if (argc == 3) {
    argv[1] = utf8_arg(wargv[1]);
    argv[2] = utf8_arg(wargv[2]);
  }
#else
int main(int argc, char** argv) {
#endif
  char folder[1024], missing[1200];
  const char* text = NULL;
  tz37_model* m;
  if (argc != 3) {
    printf("usage: capi_files_test WORK-FOLDER DATA-FOLDER\n");
    return 2;
  }
  snprintf(folder, sizeof folder, "%s/図面 ツール", argv[1]);
  check("make the folder", make_folder(argv[1]) && make_folder(folder), folder);

  run_tool(folder, argv[2], "selection_utf8.zar", "moved_utf8.zar", 1);
  run_tool(folder, argv[2], "selection_cp932.zar", "moved_cp932.zar", 1);
  run_tool(folder, argv[2], "selection_utf8.zar", "kept_utf8.zar", 0);
  run_tool(folder, argv[2], "selection_cp932.zar", "kept_cp932.zar", 0);

  /* The Japanese text comes out as UTF-8 from both encodings, and a text set in UTF-8
   * reaches the file; a missing file is named in the message as it was given. */
  m = tz37_model_new();
  {
    char from[1024], path[1200];
    int32_t k, t = -1, found = 0;
    snprintf(from, sizeof from, "%s/selection_cp932.zar", argv[2]);
    snprintf(path, sizeof path, "%s/原本.zar", folder);
    check("copy", copy_file(from, path), path);
    check("read cp932", tz37_read(m, path) == TZ37_OK, tz37_last_error(m));
    for (k = 0; k < tz37_entity_count(m); ++k)
      if (tz37_entity_kind(m, k) == 4) t = k;
    check("text as UTF-8", tz37_get_text(m, t, "st", &text) == TZ37_OK && text &&
                               strcmp(text, "図面 ツール の 注記・寸法") == 0, text);
    check("set text", tz37_set_text(m, t, "st", "変更 済み") == TZ37_OK && tz37_init(m) == TZ37_OK &&
                          tz37_send_one(m, t, NULL, 0) == TZ37_OK, tz37_last_error(m));
    for (k = 0; k < tz37_output_count(m); ++k)
      found = found || strcmp(tz37_output_line(m, k), "ch 0 0 1 0 \"変更 済み") == 0;
    check("set text sent", found, NULL);
  }
  snprintf(missing, sizeof missing, "%s/無い ファイル.zar", folder);
  check("missing file", tz37_read(m, missing) == TZ37_IO && strstr(tz37_last_error(m), missing) &&
                            strstr(tz37_last_error(m), "no such file"), tz37_last_error(m));
  tz37_model_free(m);

  printf("capi_files_test: %d passed, %d failed\n", passed, failed);
  return failed ? 1 : 0;
}
