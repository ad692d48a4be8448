#pragma once
// A whole installer run on the test platform: the built screen file and driver on drive A:,
// a scratch copy of the sample Windows folder on drive C:, scripted keys and mouse.
#include <gtest/gtest.h>

#include <cstdint>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <vector>
#include <string>

namespace fs = std::filesystem;

class InstallerTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // The record the program starts with, as its in-memory image and in its file on A:.
  void SetRecord(char letter, const std::string& directory);
  // The letter and directory the program file's record holds now.
  char RecordLetter() const;
  std::string RecordDirectory() const;

  // Script helpers: a pause first, so that the menu that reads the keys does not discard
  // them as typed ahead.
  void Menu(const std::string& keys);
  void MenuKey(uint8_t scan);
  void Click(uint16_t column, uint16_t row);
  void Field(const std::string& keys);  // keys for the entry field (no pause needed)
  void ClearField();                    // Home, then Del until the field is empty

  // Chooses item k of screen n: by its hot key, or by a click on it.
  void Choose(uint16_t screen, uint16_t item);
  void ClickItem(uint16_t screen, uint16_t item);

  // Runs the installer; TRUE when it ran to its end.
  bool Run();

  // Whether the display shows screen n, row for row except the rows the program writes.
  bool Shows(uint16_t screen, const std::set<int>& programRows = {}) const;
  std::string Row(int row) const;

  std::string Read(const fs::path& path) const;
  void Write(const fs::path& path, const std::string& bytes) const;

  fs::path root, diskette, drive, windows;

  struct Item {
    uint16_t column, row, width, hotKey;
  };
  std::map<uint16_t, std::vector<Item>> items;  // of the built screen file

  // Rewrites A:\TARVSET.SCR from the built screens, letting edit change each screen's
  // 2000 cells first, and renumber give a screen another number.
  void RewriteScreens(const std::function<void(uint16_t screen, std::string& cells)>& edit,
                      const std::function<uint16_t(uint16_t screen)>& renumber = nullptr);

 private:
  struct Captured {
    std::string cells;
    bool grid;
    uint16_t rows, columns;
    std::vector<std::array<uint8_t, 6>> entries;
  };
  std::map<uint16_t, Captured> captured;
};
