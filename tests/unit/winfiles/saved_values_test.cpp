// TMOUSE.SAV: its check value, and every way a file can fail to be believed.
#include <filesystem>
#include <string>

#include "platform/testing/test_platform.h"
#include "removal_support.h"
#include "winconfig/check_value.h"
#include "winconfig/saved_values.h"
#include "winfiles_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* Dir = "C:\\WINDOWS";

TEST(CheckValue, IsTheCommonCrc32) {
  const struct {
    std::string bytes;
    uint32_t check;
  } cases[] = {
      {"", 0x00000000},
      {"123456789", 0xCBF43926},
      {std::string("\0\xff", 2), 0x6CDBFD72},
  };
  for (const auto& c : cases) {
    const uint32_t running =
        AddTextToCheckValue(CheckValueStart, c.bytes.data(), static_cast<uint16_t>(c.bytes.size()));
    EXPECT_EQ(CheckValueOf(running), c.check) << c.bytes;
  }
}

// The lines of a TMOUSE.SAV and the check line that makes them believed as they are.
std::string WithCheck(const std::string& lines) {
  const uint32_t running =
      AddTextToCheckValue(CheckValueStart, lines.data(), static_cast<uint16_t>(lines.size()));
  char check[16];
  snprintf(check, sizeof check, "%08X", CheckValueOf(running));
  return lines + "check=" + check + "\r\n\x1a";
}

class SavedValuesFile : public WinFilesTest {
 protected:
  void SetUp() override {
    WinFilesTest::SetUp();
    MakeWindowsDir();
  }
  SavedValuesState Read(const std::string& bytes, SavedValues& values) {
    Write("WINDOWS/SYSTEM/TMOUSE.SAV", bytes);
    return ReadSavedValues(Dir, values);
  }
};

const std::string Whole = Crlf(
    "TARVSET TMOUSE.SAV 2\n"
    "place=0 [BOOT]\n"
    "boot=   mouse.drv = mouse.drv\n"
    "place=1 [BOOT.DESCRIPTION]\n"
    "description=mouse.drv=Serial\n"
    "dropped=3 tmouse2 = t2.drv\n"
    "old=made\n"
    "driver=545 9AC9B48F\n"
    "driver=12 0000000A\n"
    "systemend=2\n");

TEST_F(SavedValuesFile, AWholeFileIsReadAsItWasWritten) {
  SavedValues values;
  ASSERT_EQ(Read(WithCheck(Whole), values), SavedValuesBelieved);
  ASSERT_EQ(values.entryCount, 2);
  EXPECT_EQ(values.entries[0].kind, BootMouseEntry);
  EXPECT_STREQ(values.entries[0].place.header, "[BOOT]");
  EXPECT_EQ(values.entries[0].place.number, 0);
  EXPECT_EQ(values.entries[1].kind, DescriptionMouseEntry);
  EXPECT_EQ(values.entries[1].place.number, 1);
  ASSERT_EQ(values.droppedCount, 1);
  EXPECT_EQ(values.dropped[0].after, 3);
  EXPECT_EQ(values.dropped[0].length, 16u);
  EXPECT_EQ(values.oldDriver, OldDriverMade);
  ASSERT_EQ(values.identityCount, 2);
  EXPECT_EQ(values.identities[1].size, 12u);
  EXPECT_EQ(values.identities[1].check, 0xAu);
  EXPECT_EQ(values.systemEmptyEnd, 2);

  // The saved line is read from where its value begins, every blank of it.
  FileHandle file;
  ASSERT_TRUE(OpenSavedValues(Dir, file));
  char line[64];
  ASSERT_TRUE(ReadSavedLine(file, values.entries[0].at, line, sizeof line));
  CloseFile(file);
  EXPECT_EQ(std::string(line), "   mouse.drv = mouse.drv\x1e");
}

// Damaged, changed or forged: each is refused, also where the check value was made to fit.
TEST_F(SavedValuesFile, WhatCannotBeBelievedIsRefused) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a value changed", Replaced(WithCheck(Whole), "old=made", "old=none")},
      {"cut short", WithCheck(Whole).substr(0, 120)},
      {"no check value", Whole},
      {"a line after the check value", Replaced(WithCheck(Whole), "\x1a", "old=none\r\n\x1a")},
      {"an earlier version's form",
       Crlf("boot=mouse.drv=mouse.drv\ndescription=mouse.drv=x\nentry=0\nold=none\nsystemend=1\nsetupend=1\n")},
      {"another version", WithCheck(Replaced(Whole, "TMOUSE.SAV 2", "TMOUSE.SAV 3"))},
      {"a header for a line", WithCheck(Replaced(Whole, "boot=   mouse.drv = mouse.drv", "boot=[386Enh]"))},
      {"a NUL in a line", WithCheck(Replaced(Whole, "=Serial", std::string("=Ser\0al", 7)))},
      {"a dropped line of another key", WithCheck(Replaced(Whole, "tmouse2 = t2.drv", "serial = t2.drv"))},
      {"a line without its place", WithCheck(Replaced(Whole, "place=1 [BOOT.DESCRIPTION]\r\n", ""))},
      {"a place that is no header", WithCheck(Replaced(Whole, "place=0 [BOOT]", "place=0 BOOT"))},
      {"five entries",
       WithCheck(Replaced(Whole, "old=", "place=0\r\nboot=mouse.drv=x\r\nplace=0\r\nboot=mouse.drv=x\r\n"
                                         "place=0\r\nboot=mouse.drv=x\r\nold="))},
      {"old twice", WithCheck(Replaced(Whole, "old=made", "old=made\r\nold=none"))},
      {"an unknown old driver", WithCheck(Replaced(Whole, "old=made", "old=gone"))},
      {"no driver", WithCheck(Replaced(Replaced(Whole, "driver=545 9AC9B48F\r\n", ""), "driver=12 0000000A\r\n", ""))},
      {"an unknown key", WithCheck(Replaced(Whole, "old=made", "old=made\r\nentry=1"))},
      {"a count too large", WithCheck(Replaced(Whole, "systemend=2", "systemend=99999"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SavedValues values;
    EXPECT_EQ(Read(c.bytes, values), SavedValuesRefused);
  }
  SavedValues values;
  fs::remove(Host("WINDOWS/SYSTEM/TMOUSE.SAV"));
  EXPECT_EQ(ReadSavedValues(Dir, values), SavedValuesMissing);
}

}  // namespace
