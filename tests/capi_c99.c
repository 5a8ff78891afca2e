/* A tool in plain C99 against tz37.h: the header must stay C. It moves the selection of
   `in` by (dx, dy) and writes "hd" and every entity over `out`, as the example move does. */
#include <stdlib.h>
#include <string.h>

#include <tz37/tz37.h>

int capi_c99_replace(const char* in, const char* out, double dx, double dy);
int capi_c99_recolour(const char* in, const char* out, int32_t from, int32_t to);

int capi_c99_replace(const char* in, const char* out, double dx, double dy) {
  tz37_model* m = tz37_model_new();
  int32_t n;
  unsigned char* keep;
  int st;
  if (!m) return TZ37_NO_MEMORY;
  st = tz37_read(m, in);
  if (st == TZ37_OK) st = tz37_move(m, dx, dy);
  n = tz37_entity_count(m);
  keep = (unsigned char*)malloc(n > 0 ? (size_t)n : 1u);
  if (!keep) st = TZ37_NO_MEMORY;
  if (st == TZ37_OK) {
    memset(keep, 1, (size_t)n);
    st = tz37_replace_kept(m, keep);
  }
  if (st == TZ37_OK) st = tz37_save(m, out);
  free(keep);
  tz37_model_free(m);
  return st;
}

static int never(void* user) {
  (void)user;
  return 0;
}

/* The calls of 1.5.0 from C: an exchange file opened as a tool opens it, a colour column
   swapped, the replacement with its count, an abort check that never stops it. */
int capi_c99_recolour(const char* in, const char* out, int32_t from, int32_t to) {
  tz37_model* m = tz37_model_new();
  tz37_read_info info;
  tz37_left_out left;
  size_t n = 0, i;
  int32_t* col = NULL;
  unsigned char* has = NULL;
  int st;
  if (!m) return TZ37_NO_MEMORY;
  st = tz37_open(m, in, 0);
  if (st == TZ37_OK) st = tz37_get_read_info(m, &info);
  if (st == TZ37_OK) st = tz37_set_abort(m, never, NULL);
  if (st == TZ37_OK) {
    n = (size_t)tz37_entity_count(m);
    col = (int32_t*)malloc((n > 0 ? n : 1u) * sizeof *col);
    has = (unsigned char*)malloc(n > 0 ? n : 1u);
    if (!col || !has) st = TZ37_NO_MEMORY;
  }
  if (st == TZ37_OK) st = tz37_count_left_out(m, NULL, 0, &left);
  if (st == TZ37_OK && left.blocks > 0) st = TZ37_MISUSE;
  if (st == TZ37_OK) st = tz37_get_integers(m, "att.Col", col, has, n);
  if (st == TZ37_OK) {
    for (i = 0; i < n; ++i)
      if (col[i] == from) col[i] = to;
    st = tz37_set_integers(m, "att.Col", col, has, n);
  }
  if (st == TZ37_OK) {
    memset(has, 1, n);
    st = tz37_replace_kept_n(m, has, n);
  }
  if (st == TZ37_OK) st = tz37_save(m, out);
  free(col);
  free(has);
  tz37_model_free(m);
  return st;
}
