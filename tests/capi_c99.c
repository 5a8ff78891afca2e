/* A tool in plain C99 against tz37.h: the header must stay C. It moves the selection of
   `in` by (dx, dy) and writes "hd" and every entity over `out`, as the example move does. */
#include <stdlib.h>
#include <string.h>

#include <tz37/tz37.h>

int capi_c99_replace(const char* in, const char* out, double dx, double dy);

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
