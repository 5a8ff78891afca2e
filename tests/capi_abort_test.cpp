// Escape during the C interface's sends: the abort is a status and the output holds no
// entity. Linked statically, so that the test's keyboard reaches the library.
#include <tz37/tz37.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EscapeScript.h"

namespace {

std::vector<std::string> Output(tz37_model* m) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < tz37_output_count(m); ++i) out.push_back(tz37_output_line(m, i));
  return out;
}

TEST(CApiAbort, EscapeIsReportedAsAborted) {
  const std::string file = "lg1\r\nly2\r\n0 0 1 1\r\nci 0 0 5\r\npl\r\n0 0 2 0\r\n2 0 2 2\r\n#\r\n";
  tz37_model* m = tz37_model_new();
  ASSERT_EQ(tz37_read_memory(m, file.data(), file.size()), TZ37_OK);
  const unsigned char keep[4] = {1, 1, 1, 1};
  struct Send {
    const char* name;
    int (*send)(tz37_model*, const unsigned char*);
    int polls;  // the polls that the send makes when no key is down
  };
  const Send sends[] = {
      {"replace", [](tz37_model* x, const unsigned char* k) { return tz37_replace_kept(x, k); }, 2},
      {"all", [](tz37_model* x, const unsigned char*) { return tz37_send_all(x, nullptr, 0); }, 1},
      {"kept, whole",
       [](tz37_model* x, const unsigned char* k) { return tz37_send_kept(x, k, 4, nullptr, 1); }, 2},
  };
  for (const Send& s : sends) {
    for (int32_t at = 0; at <= s.polls + 1; ++at) {
      tztest::EscScript esc{at, 0};
      ASSERT_EQ(tz37_clear_output(m), TZ37_OK);
      tz37_init(m);
      int st;
      {
        tztest::EscGuard g(esc);
        st = s.send(m, keep);
      }
      const bool aborted = at >= 1 && at <= s.polls;
      EXPECT_EQ(st, aborted ? TZ37_ABORTED : TZ37_OK) << s.name << ", Escape at poll " << at;
      EXPECT_EQ(esc.polls, aborted ? at : s.polls) << s.name << ", Escape at poll " << at;
      if (aborted) {
        // No "hd" and no entity: at most the closing layer group and layer, which are not
        // sent again when the walk had already sent them.
        const std::vector<std::string> out = Output(m);
        EXPECT_LE(out.size(), 2u) << s.name << ", Escape at poll " << at;
        for (const std::string& line : out)
          EXPECT_TRUE(line == "lg1" || line == "ly2") << s.name << ": " << line;
        EXPECT_NE(std::string(tz37_last_error(m)), "");
      } else {
        EXPECT_GT(tz37_output_count(m), 3) << s.name;
      }
    }
  }
  tz37_model_free(m);
}

}  // namespace
