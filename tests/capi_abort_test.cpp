// What interrupts the C interface's sends: the caller's abort check, and never the Escape
// key. Linked statically, so that the test's keyboard reaches the library.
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

const std::string kFile = "lg1\r\nly2\r\n0 0 1 1\r\nci 0 0 5\r\npl\r\n0 0 2 0\r\n2 0 2 2\r\n#\r\n";
const unsigned char kKeep[4] = {1, 1, 1, 1};

struct Send {
  const char* name;
  int (*send)(tz37_model*);
  int polls;  // the checks that the send makes when none interrupts it
};
const Send kSends[] = {
    {"replace", [](tz37_model* x) { return tz37_replace_kept(x, kKeep); }, 2},
    {"replace, counted", [](tz37_model* x) { return tz37_replace_kept_n(x, kKeep, 4); }, 2},
    {"all", [](tz37_model* x) { return tz37_send_all(x, nullptr, 0); }, 1},
    {"all, whole", [](tz37_model* x) { return tz37_send_all(x, nullptr, 1); }, 2},
    {"kept, whole", [](tz37_model* x) { return tz37_send_kept(x, kKeep, 4, nullptr, 1); }, 2},
    {"callback",
     [](tz37_model* x) {
       return tz37_send_if(x, [](void*, int32_t) { return 1; }, nullptr, nullptr, 0);
     },
     1},
};

// The check: nonzero at exactly one call (1-based; 0 never); it counts the calls.
struct Check {
  int32_t at = 0;
  int32_t calls = 0;
  static int Ask(void* user) {
    auto* c = static_cast<Check*>(user);
    return ++c->calls == c->at ? 1 : 0;
  }
};

// A model of the C interface does not read the keyboard: Escape held down at every poll
// interrupts nothing, with or without a check of the caller's.
TEST(CApiAbort, EscapeNeverInterruptsACModel) {
  tz37_model* m = tz37_model_new();
  ASSERT_EQ(tz37_read_memory(m, kFile.data(), kFile.size()), TZ37_OK);
  Check check;
  for (bool withCheck : {false, true}) {
    ASSERT_EQ(tz37_set_abort(m, withCheck ? &Check::Ask : nullptr, &check), TZ37_OK);
    for (const Send& s : kSends) {
      for (int32_t at = 1; at <= s.polls; ++at) {
        tztest::EscScript esc{at, 0};
        ASSERT_EQ(tz37_clear_output(m), TZ37_OK);
        tz37_init(m);
        tztest::EscGuard g(esc);
        EXPECT_EQ(s.send(m), TZ37_OK) << s.name << ", Escape at poll " << at;
        EXPECT_EQ(esc.polls, 0) << s.name;
      }
    }
  }
  EXPECT_GT(check.calls, 0);
  tz37_model_free(m);
}

// The caller's check interrupts each send where the key would: the status says so and the
// output holds no "hd" and no entity.
TEST(CApiAbort, TheChecksAnswerInterruptsTheSend) {
  tz37_model* m = tz37_model_new();
  for (const Send& s : kSends) {
    for (int32_t at = 0; at <= s.polls + 1; ++at) {
      // Read again each time: the check outlives the model that a read replaces.
      Check check{at, 0};
      ASSERT_EQ(tz37_set_abort(m, &Check::Ask, &check), TZ37_OK);
      ASSERT_EQ(tz37_read_memory(m, kFile.data(), kFile.size()), TZ37_OK);
      tz37_init(m);
      const int st = s.send(m);
      const bool aborted = at >= 1 && at <= s.polls;
      EXPECT_EQ(st, aborted ? TZ37_ABORTED : TZ37_OK) << s.name << ", abort at call " << at;
      EXPECT_EQ(check.calls, aborted ? at : s.polls) << s.name << ", abort at call " << at;
      if (aborted) {
        // At most the closing layer group and layer, which are not sent again when the walk
        // had already sent them.
        const std::vector<std::string> out = Output(m);
        EXPECT_LE(out.size(), 2u) << s.name << ", abort at call " << at;
        for (const std::string& line : out)
          EXPECT_TRUE(line == "lg1" || line == "ly2") << s.name << ": " << line;
        EXPECT_NE(std::string(tz37_last_error(m)).find("interrupted"), std::string::npos);
      } else {
        EXPECT_GT(tz37_output_count(m), 3) << s.name;
      }
    }
  }
  // An interrupted replacement is none: the next one is taken.
  Check once{1, 0};
  ASSERT_EQ(tz37_set_abort(m, &Check::Ask, &once), TZ37_OK);
  ASSERT_EQ(tz37_replace_kept(m, kKeep), TZ37_ABORTED);
  EXPECT_EQ(tz37_replace_kept(m, kKeep), TZ37_OK);
  // Taken away, the check is asked no more; one send, tz37_send_one(), never asks it.
  Check never{1, 0};
  ASSERT_EQ(tz37_set_abort(m, &Check::Ask, &never), TZ37_OK);
  EXPECT_EQ(tz37_send_one(m, 0, nullptr, 0), TZ37_OK);
  EXPECT_EQ(never.calls, 0);
  ASSERT_EQ(tz37_set_abort(m, nullptr, &never), TZ37_OK);
  EXPECT_EQ(tz37_send_all(m, nullptr, 1), TZ37_OK);
  EXPECT_EQ(never.calls, 0);
  EXPECT_EQ(tz37_set_abort(nullptr, &Check::Ask, nullptr), TZ37_BAD_ARGUMENT);
  tz37_model_free(m);
}

}  // namespace
