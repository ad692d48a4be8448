// The catalogue holds together: every outcome has its one row, and every screen it names is
// one of the catalogue's (the built screen file holds those: shipped_screens_test).
#include "control/catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(Catalogue, EveryOutcomeHasOneRowWhoseScreensAreTheCatalogues) {
  std::set<uint16_t> numbers;
  for (uint16_t i = 0; i < ScreenEntryCount; ++i) {
    EXPECT_TRUE(numbers.insert(Screens[i].number).second) << "screen " << Screens[i].number;
  }
  for (uint16_t code = 0; code < OutcomeCount; ++code) {
    const RunOutcome outcome = static_cast<RunOutcome>(code);
    SCOPED_TRACE(code);
    int rows = 0;
    for (uint16_t i = 0; i < OutcomeEntryCount; ++i) rows += Outcomes[i].outcome == outcome;
    EXPECT_EQ(rows, 1);
    const OutcomeEntry& entry = OutcomeEntryOf(outcome);
    EXPECT_EQ(entry.outcome, outcome);
    EXPECT_NE(std::string(entry.line).find("%s"), std::string::npos) << "names the directory";
    for (uint16_t screen : {entry.screen, entry.plainSerialScreen, entry.removalScreen}) {
      EXPECT_TRUE(screen == 0 || numbers.count(screen) != 0) << "screen " << screen;
    }
    EXPECT_TRUE(entry.screen != 0 || entry.removalScreen != 0 || outcome == OutcomeDone)
        << "an outcome the menus cannot report";
  }
  EXPECT_EQ(OutcomeEntryCount, OutcomeCount);
}
