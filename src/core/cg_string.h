// The program's 8-bit text string: a counted, copy-on-write buffer shared by
// copies until one of them is modified, or a read-only view of constant text.
#pragma once

#include <cstdint>

// The one empty text every empty owned string points at; never written.
inline char cgEmptyText[1] = {0};

struct CGString {
  char* data = cgEmptyText;
  std::int32_t capacity = 0;
  std::int32_t length = 0;
  bool borrowed = false;

  constexpr CGString() = default;
  CGString(const CGString& other);
  CGString& operator=(const CGString& other) { return assign(other); }
  ~CGString() { release(); }

  static CGString view(const char* text);
  static CGString fromText(std::int32_t count, const char* text, std::int32_t offset = 0);
  static CGString fromInt(std::int32_t value);

  std::int32_t compare(const CGString& other) const;
  std::int32_t lastIndexOf(char ch) const;
  CGString mid(std::int32_t start, std::int32_t count) const;

  void reserve(std::int32_t n);
  CGString& assign(const CGString& other);
  CGString& append(const CGString& other);
  CGString& insert(std::int32_t pos, const CGString& other);
  CGString& replaceAll(const CGString& find, const CGString& replacement);
  CGString& toLower();
  void clear();
  void release();

  // How many strings share this buffer; 0 for views and the empty text.
  std::int32_t shareCount() const;

 private:
  bool ownsBlock() const { return !borrowed && data != cgEmptyText; }
  std::int32_t& count() const;
  void removeAt(std::int32_t pos, std::int32_t n);
};

// To the end of the string, whatever its length.
constexpr std::int32_t cgToEnd = 0x7fffffff;
