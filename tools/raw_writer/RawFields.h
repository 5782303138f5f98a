// Number and field parsing shared by the raw writer's statement groups.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Puts the reason into error and answers false.
inline bool RawFail(std::string* error, const std::string& reason) {
  *error = reason;
  return false;
}

// Integers in decimal or 0x hexadecimal; false for anything else or a value outside the range.
bool ParseRawUnsigned(const std::string& text, uint64_t limit, uint64_t* value);
bool ParseRawSigned(const std::string& text, int64_t low, int64_t high, int64_t* value);
// A finite float.
bool ParseRawFloat(const std::string& text, float* value);
// count floats separated by commas ("1,2.5,3").
bool ParseRawFloats(const std::string& text, size_t count, float* values);

// The key=value words from the first one on; false for a word without '=' or a key given twice.
bool ParseRawKeyValues(const std::vector<std::string>& words, size_t first, std::map<std::string, std::string>* values,
                       std::string* error);

// ---- Lists and text items of the screens' own blocks ----
class RawOutput;

// The comma-separated parts of a value ("1,2,3"); an empty value has none.
std::vector<std::string> SplitRawCommas(const std::string& value);
// Integers separated by commas, each at most limit; an empty value is an empty list.
bool ParseRawNumberList(const std::string& value, uint64_t limit, std::vector<uint32_t>* numbers);

// A text item of the level files: s32 value, byte repeat, u32 spare, byte done.
struct RawTextItem {
  int32_t value = -1;
  uint32_t repeat = 0;
  uint32_t spare = 0;
  uint32_t done = 0;
};
// <value>[,<repeat>[,<spare>[,<done>]]]
bool ParseRawTextItem(const std::string& value, RawTextItem* item);
void WriteRawTextItem(RawOutput* out, const RawTextItem& item);
