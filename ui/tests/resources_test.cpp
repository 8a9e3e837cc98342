// Reads the compiled resources back from this program's own image and checks
// them field by field against tables written from the dialog layout, not from
// yrrn.rc. Expected texts are UTF-8 literals converted at run time, so the
// check does not depend on the compiler's character sets.
#include <windows.h>
// windows.h first: the common control header needs its types.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ui/tests/main_dialog_controls.h"

namespace {

using namespace dialog_layout;

// Works out as 0x0411, sublanguage 1 shifted left by ten bits plus language 0x11. The version
// tests spell out the same value in the translation pair and in the path of the string table.
constexpr WORD kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);

// Converts in two calls, the first to learn the size. With length -1 that size counts the
// terminating NUL, so the last element is cut off again: "Yrrn" gives 5, then 4. Malformed UTF-8
// makes the first call return 0, and the marker text then turns up in the failing comparison.
std::wstring Widen(const char* utf8) {
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
  if (size <= 0) return L"<invalid UTF-8>";
  std::wstring wide(size, L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, &wide[0], size);
  wide.resize(size - 1);
  return wide;
}

// The reverse of Widen, used with CP_UTF8 for messages and with 932 for the Shift-JIS comparison.
// The last two arguments must stay null, since CP_UTF8 accepts no default character.
std::string Narrow(const std::wstring& wide, UINT code_page) {
  const int size =
      WideCharToMultiByte(code_page, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return "<unconvertible>";
  std::string narrow(size, '\0');
  WideCharToMultiByte(code_page, 0, wide.c_str(), -1, &narrow[0], size, nullptr, nullptr);
  narrow.resize(size - 1);
  return narrow;
}

// Copies a resource out of the running executable, which the null module handle stands for. A
// resource that is not found comes back as an empty vector, so callers notice it through a size
// check or a failed parse.
std::vector<BYTE> ResourceBytes(LPCSTR type, LPCSTR name) {
  HRSRC found = FindResourceExA(nullptr, type, name, kJapanese);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(nullptr, found);
  const auto* data = static_cast<const BYTE*>(LockResource(loaded));
  if (data == nullptr) return {};
  return std::vector<BYTE>(data, data + SizeofResource(nullptr, found));
}

// The last parameter carries the address of the caller's vector as an integer. Returning TRUE
// keeps the enumeration going, so a second language is recorded as well.
BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR list) {
  reinterpret_cast<std::vector<WORD>*>(list)->push_back(language);
  return TRUE;
}

// A missing resource leaves the list empty and a copy in another language adds an entry, so
// comparing the result with a one-element vector catches both.
std::vector<WORD> ResourceLanguages(LPCSTR type, LPCSTR name) {
  std::vector<WORD> languages;
  EnumResourceLanguagesA(nullptr, type, name, CollectLanguage,
                         reinterpret_cast<LONG_PTR>(&languages));
  return languages;
}

// A template field that holds either an ordinal (0xFFFF, value) or a
// NUL-terminated UTF-16 string.
struct NameOrOrdinal {
  // False together with an empty name also describes an absent field, which the template stores as
  // a single zero word.
  bool is_ordinal = false;
  WORD ordinal = 0;
  std::wstring name;
};

// Spells the two forms differently, #128 for an ordinal and "128" in quotes for a string, so
// comparing descriptions also compares the kind of field.
std::string Describe(const NameOrOrdinal& field) {
  if (field.is_ordinal) return "#" + std::to_string(field.ordinal);
  return "\"" + Narrow(field.name, CP_UTF8) + "\"";
}

// Bounds-checked little-endian reads; past the end every read gives zero and
// the reader stays failed.
class TemplateReader {
 public:
  // Keeps a reference and no copy, so the vector must outlive the reader.
  explicit TemplateReader(const std::vector<BYTE>& bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }
  size_t offset() const { return offset_; }

  BYTE Byte() { return static_cast<BYTE>(Read(1)); }
  WORD Word() { return static_cast<WORD>(Read(2)); }
  short Short() { return static_cast<short>(Read(2)); }
  DWORD Dword() { return Read(4); }

  // Consumes the terminating NUL too, which leaves the offset on the next field. If the bytes run
  // out first, the part read so far is returned and ok() turns false.
  std::wstring String() {
    std::wstring text;
    for (WORD c = Word(); ok_ && c != 0; c = Word()) text.push_back(static_cast<wchar_t>(c));
    return text;
  }

  // The first word decides the form: 0 is an absent field, 0xFFFF is followed by the ordinal, and
  // another value is already the first character of a string, so it is kept before String() reads
  // the rest. The words FFFF 0080 give ordinal 128; 0041 0000 give the name "A".
  NameOrOrdinal NameOrOrdinalField() {
    NameOrOrdinal field;
    const WORD first = Word();
    if (first == 0xFFFF) {
      field.is_ordinal = true;
      field.ordinal = Word();
    } else if (first != 0) {
      field.name.push_back(static_cast<wchar_t>(first));
      field.name += String();
    }
    return field;
  }

  // Items start on a DWORD boundary counted from the start of the template.
  void AlignToDword() { offset_ = (offset_ + 3) & ~size_t{3}; }

 private:
  // A failed read leaves offset_ where it was. AlignToDword may already have moved offset_ past
  // the end; the sum compared here catches that before a byte is indexed.
  DWORD Read(size_t size) {
    if (!ok_ || offset_ + size > bytes_.size()) {
      ok_ = false;
      return 0;
    }
    DWORD value = 0;
    // The lowest byte comes first: 34 12 gives 0x34 | 0x12 << 8 = 0x1234. Widening to DWORD before
    // the shift keeps a top byte of 0x80 or more out of the sign bit of an int.
    for (size_t i = 0; i < size; ++i) value |= DWORD{bytes_[offset_ + i]} << (8 * i);
    offset_ += size;
    return value;
  }

  const std::vector<BYTE>& bytes_;
  size_t offset_ = 0;
  bool ok_ = true;
};

struct DialogHeader {
  // Version 1 with signature 0xFFFF marks the extended template form. The parser takes that form
  // for granted; ExpectHeader checks the pair.
  WORD version = 0;
  WORD signature = 0;
  DWORD help_id = 0;
  DWORD ex_style = 0;
  DWORD style = 0;
  WORD item_count = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  NameOrOrdinal menu;
  NameOrOrdinal window_class;
  std::wstring title;
  // From here on the fields keep their zero or empty defaults when the style has no font bit.
  WORD point_size = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charset = 0;
  std::wstring face;
};

struct DialogItem {
  DWORD help_id = 0;
  DWORD ex_style = 0;
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  NameOrOrdinal window_class;
  NameOrOrdinal text;
  WORD extra_count = 0;
};

struct DialogTemplate {
  bool ok = false;
  size_t unread = 0;  // bytes after the last item
  DialogHeader header;
  std::vector<DialogItem> items;
};

// Reads the fields in stored order. Names and strings vary in length, so the place of a field
// follows from those before it, and one misread field shifts the rest. Empty input fails at the
// first word and gives ok false, no items and unread 0.
DialogTemplate ParseDialogTemplate(const std::vector<BYTE>& bytes) {
  DialogTemplate parsed;
  TemplateReader in(bytes);
  DialogHeader& h = parsed.header;
  h.version = in.Word();
  h.signature = in.Word();
  h.help_id = in.Dword();
  h.ex_style = in.Dword();
  h.style = in.Dword();
  h.item_count = in.Word();
  h.x = in.Short();
  h.y = in.Short();
  h.cx = in.Short();
  h.cy = in.Short();
  h.menu = in.NameOrOrdinalField();
  h.window_class = in.NameOrOrdinalField();
  h.title = in.String();
  // The font block is stored when the style asks for a font. Reading it without that would take
  // bytes of the first item for font data.
  if (h.style & (DS_SETFONT | DS_SHELLFONT)) {
    h.point_size = in.Word();
    h.weight = in.Word();
    h.italic = in.Byte();
    h.charset = in.Byte();
    h.face = in.String();
  }
  // A truncated template can still announce many items; the ok() test ends the loop after the item
  // in which the bytes ran out. That item is pushed half filled, so callers must check ok before
  // using the list.
  for (WORD i = 0; i < h.item_count && in.ok(); ++i) {
    // The variable-length fields before an item can leave the offset between boundaries: 78
    // becomes (78 + 3) & ~3 = 80, while 80 stays 80.
    in.AlignToDword();
    DialogItem item;
    item.help_id = in.Dword();
    item.ex_style = in.Dword();
    item.style = in.Dword();
    item.x = in.Short();
    item.y = in.Short();
    item.cx = in.Short();
    item.cy = in.Short();
    item.id = in.Dword();
    item.window_class = in.NameOrOrdinalField();
    item.text = in.NameOrOrdinalField();
    item.extra_count = in.Word();
    // Creation data would follow; every expected count is zero.
    for (WORD b = 0; b < item.extra_count; ++b) in.Byte();
    parsed.items.push_back(item);
  }
  parsed.ok = in.ok();
  // Alignment can carry the offset past the end, for example to 80 of 78 bytes. The comparison
  // keeps the unsigned subtraction from wrapping to a huge number.
  parsed.unread = in.offset() <= bytes.size() ? bytes.size() - in.offset() : 0;
  return parsed;
}

// An expected class or text: an ordinal, or (ordinal 0) a UTF-8 string.
struct Name {
  WORD ordinal;
  const char* utf8;
};

// The predefined classes are stored as ordinals, the common controls by name.
Name ClassName(ControlClass kind) {
  switch (kind) {
    case ControlClass::kButton:
      return {0x0080, nullptr};
    case ControlClass::kEdit:
      return {0x0081, nullptr};
    case ControlClass::kStatic:
      return {0x0082, nullptr};
    case ControlClass::kComboBox:
      return {0x0085, nullptr};
    case ControlClass::kListView:
      return {0, "SysListView32"};
    case ControlClass::kUpDown:
      return {0, "msctls_updown32"};
  }
  // Reached by a value outside the cases above; "?" then shows up as the expected class in the
  // failure message.
  return {0, "?"};
}

// Brings an expected value into the shape the parser returns, so both can go through Describe and
// SameClass. Ordinal 0 selects the string, so utf8 must not be null then.
NameOrOrdinal Expected(const Name& name) {
  NameOrOrdinal field;
  field.is_ordinal = name.ordinal != 0;
  field.ordinal = name.ordinal;
  if (!field.is_ordinal) field.name = Widen(name.utf8);
  return field;
}

// windres stores a quoted class name in capitals; the system looks window
// classes up without regard to case, so only the letters must match.
bool SameClass(const NameOrOrdinal& actual, const NameOrOrdinal& expected) {
  if (actual.is_ordinal || expected.is_ordinal) {
    return actual.is_ordinal == expected.is_ordinal && actual.ordinal == expected.ordinal;
  }
  return CompareStringOrdinal(actual.name.c_str(), -1, expected.name.c_str(), -1, TRUE) ==
         CSTR_EQUAL;
}

template <size_t N>
void ExpectItems(const std::vector<DialogItem>& actual, const TemplateControl (&expected)[N]) {
  // Must be fatal, because the loop indexes actual up to N. N is deduced from the expected array,
  // so a control added there raises the expected count by itself.
  ASSERT_EQ(actual.size(), N);
  for (size_t i = 0; i < N; ++i) {
    SCOPED_TRACE("control " + std::to_string(i + 1));
    const DialogItem& a = actual[i];
    const TemplateControl& e = expected[i];
    const NameOrOrdinal expected_class = Expected(ClassName(e.kind));
    EXPECT_TRUE(SameClass(a.window_class, expected_class))
        << Describe(a.window_class) << " is not " << Describe(expected_class);
    // Static id -1 is stored as 0xFFFFFFFF.
    EXPECT_EQ(a.id, static_cast<DWORD>(e.id));
    // A null text in the table stands for an icon control, whose text field holds the ordinal
    // IDR_MAINFRAME instead of a string.
    const Name text = e.text == nullptr ? Name{IDR_MAINFRAME, nullptr} : Name{0, e.text};
    EXPECT_EQ(Describe(a.text), Describe(Expected(text)));
    EXPECT_EQ(a.x, e.x);
    EXPECT_EQ(a.y, e.y);
    EXPECT_EQ(a.cx, e.cx);
    EXPECT_EQ(a.cy, e.cy);
    EXPECT_EQ(a.style, e.style) << std::hex << "0x" << a.style << " instead of 0x" << e.style;
    EXPECT_EQ(a.ex_style, e.exStyle);
    EXPECT_EQ(a.help_id, 0u);
    EXPECT_EQ(a.extra_count, 0u);
  }
}

// A template without a font block fails here too, since its point size would still be 0 and its
// face name empty.
void ExpectDialogFont(const DialogHeader& header) {
  EXPECT_EQ(header.point_size, 9);
  EXPECT_EQ(header.weight, 0);
  EXPECT_EQ(header.italic, 0);
  EXPECT_EQ(header.charset, DEFAULT_CHARSET);
  EXPECT_EQ(Narrow(header.face, CP_UTF8), "MS UI Gothic");
}

// clang-format off
const TemplateControl kAboutControls[] = {
    {ControlClass::kStatic, IDC_STATIC, nullptr, 11, 17, 20, 20, kIcon, 0},
    {ControlClass::kStatic, IDC_STATIC, "Yrrn Version 1.0", 40, 10, 119, 8,
     kChild | WS_GROUP | SS_CENTER | SS_NOPREFIX, 0},
    {ControlClass::kStatic, IDC_STATIC, kRightsNotice, 40, 25, 119, 8, kChild | WS_GROUP | SS_LEFT, 0},
};
// clang-format on

// What a header must hold beyond what every template of the program shares.
struct ExpectedHeader {
  DWORD style;
  DWORD ex_style;
  WORD item_count;
  short cx, cy;
  const char* title;  // UTF-8
};

// An absent menu or class is described as an empty quoted string. Up to 3 bytes may be left over
// as padding to a DWORD boundary; 4 or more would be data the parse did not account for.
void ExpectHeader(const DialogTemplate& dialog, const ExpectedHeader& e) {
  const DialogHeader& h = dialog.header;
  EXPECT_EQ(h.version, 1);
  EXPECT_EQ(h.signature, 0xFFFF);
  EXPECT_EQ(h.help_id, 0u);
  EXPECT_EQ(h.style, e.style);
  EXPECT_EQ(h.ex_style, e.ex_style);
  EXPECT_EQ(h.item_count, e.item_count);
  EXPECT_EQ(h.x, 0);
  EXPECT_EQ(h.y, 0);
  EXPECT_EQ(h.cx, e.cx);
  EXPECT_EQ(h.cy, e.cy);
  EXPECT_EQ(Describe(h.menu), "\"\"");
  EXPECT_EQ(Describe(h.window_class), "\"\"");
  EXPECT_EQ(h.title, Widen(e.title));
  ExpectDialogFont(h);
  EXPECT_LT(dialog.unread, 4u) << "bytes after the last control";
}

TEST(MainDialogTemplate, HeaderMatchesTheLayout) {
  const DialogTemplate dialog =
      ParseDialogTemplate(ResourceBytes(RT_DIALOG, MAKEINTRESOURCEA(102)));
  // An empty vector from ResourceBytes fails the parse at its first word, so this one check covers
  // both a missing and a truncated template.
  ASSERT_TRUE(dialog.ok) << "template 102 is missing or truncated";
  // The numbers are 47 controls and a size of 385 by 300 dialog units. DS_SETFONT is part of the
  // expected style and also what makes the parser read the font that ExpectHeader compares.
  ExpectHeader(dialog,
               {WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                WS_EX_APPWINDOW, 47, 385, 300, "Yrrn"});
}

// The order matters to the user as well: the dialog creates its controls in template order, and
// Tab moves through them in that order.
TEST(MainDialogTemplate, ControlsMatchTheLayoutInOrder) {
  const DialogTemplate dialog =
      ParseDialogTemplate(ResourceBytes(RT_DIALOG, MAKEINTRESOURCEA(102)));
  ASSERT_TRUE(dialog.ok) << "template 102 is missing or truncated";
  ExpectItems(dialog.items, kMainControls);
}

TEST(AboutBoxTemplate, MatchesTheLayout) {
  const DialogTemplate dialog =
      ParseDialogTemplate(ResourceBytes(RT_DIALOG, MAKEINTRESOURCEA(100)));
  ASSERT_TRUE(dialog.ok) << "template 100 is missing or truncated";
  // The count of 3 and the length of kAboutControls are checked separately, so both have to change
  // when a control is added.
  ExpectHeader(dialog, {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 3, 235,
                        55, u8"バージョン情報 Yrrn"});
  ExpectItems(dialog.items, kAboutControls);
}

// String 101 is looked up as block 101 / 16 + 1 = 7, which holds ids 96 to 111, because string
// resources are named by block and not by string id.
TEST(Resources, AreAllStoredInJapanese) {
  struct Case {
    LPCSTR type;
    WORD id;
  };
  // clang-format off
  const Case cases[] = {
      {RT_DIALOG, 102},
      {RT_DIALOG, 100},
      {RT_STRING, 101 / 16 + 1},  // strings are stored in blocks of 16
      {RT_GROUP_ICON, 128},
      {RT_VERSION, 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The type is a small integer carried in a pointer, so it is printed as a number; treating it
    // as text would read from an invalid address.
    SCOPED_TRACE("type " + std::to_string(reinterpret_cast<ULONG_PTR>(c.type)) + " id " +
                 std::to_string(c.id));
    EXPECT_EQ(ResourceLanguages(c.type, MAKEINTRESOURCEA(c.id)), std::vector<WORD>{kJapanese});
  }
}

TEST(AboutItemString, LoadsAsWideAndAsShiftJisText) {
  const std::wstring expected = Widen(u8"バージョン情報 Yrrn(&A)...");
  wchar_t wide[64] = {};
  // The returned length excludes the NUL and is 0 when the string is missing, which then compares
  // as an empty text.
  const int wide_length = LoadStringW(GetModuleHandleW(nullptr), 101, wide, 64);
  EXPECT_EQ(std::wstring(wide, wide_length), expected);

  // The program loads it with the narrow function, which converts to the
  // process code page.
  ASSERT_EQ(GetACP(), 932u) << "run with a Japanese locale (LANG=ja_JP.UTF-8 under Wine)";
  char narrow[64] = {};
  // This length counts bytes: the seven Japanese characters take two each in code page 932, so 19
  // wide characters become 26 bytes.
  const int narrow_length = LoadStringA(GetModuleHandleA(nullptr), 101, narrow, 64);
  EXPECT_EQ(std::string(narrow, narrow_length), Narrow(expected, 932));
}

#pragma pack(push, 2)
// The fields add up to 14 bytes. Default alignment of the DWORD would round the size up to 16, and
// the second entry would be read from the wrong place.
struct GroupIconEntry {
  BYTE width;  // 0 for 256
  BYTE height;
  BYTE color_count;
  BYTE reserved;
  WORD planes;
  WORD bit_count;
  DWORD bytes_in_resource;
  // Ordinal name of the RT_ICON resource that holds the pixels; the group is just a directory.
  WORD id;
};
#pragma pack(pop)
static_assert(sizeof(GroupIconEntry) == 14, "RT_GROUP_ICON entries are 14 bytes");

// True means the background shows through. Rows are padded to 32 bits and the mask follows the
// colour rows, with no palette between them, which holds for the 24 and 32 bit images used here.
// For the top left pixel of the 32 pixel image, the byte is 40 + 128 * 32 + 4 * 31 = 4260 of 4264.
bool MaskBit(const std::vector<BYTE>& image, int side, int bits, int x, int y_from_top) {
  const size_t xor_stride = ((side * bits + 31) / 32) * 4;
  const size_t and_stride = ((side + 31) / 32) * 4;
  const size_t row = side - 1 - y_from_top;  // bottom-up
  const size_t at = sizeof(BITMAPINFOHEADER) + xor_stride * side + and_stride * row + x / 8;
  return (image.at(at) & (0x80 >> (x % 8))) != 0;
}

// Valid for 32 bit images alone, where a pixel is four bytes with alpha last and rows need no
// padding. The top left pixel of the 32 pixel image is at 40 + 31 * 32 * 4 + 3 = 4011.
BYTE Alpha(const std::vector<BYTE>& image, int side, int x, int y_from_top) {
  const size_t row = side - 1 - y_from_top;
  return image.at(sizeof(BITMAPINFOHEADER) + (row * side + x) * 4 + 3);
}

TEST(ApplicationIcon, GroupHoldsA256And32PixelImage) {
  const std::vector<BYTE> group = ResourceBytes(RT_GROUP_ICON, MAKEINTRESOURCEA(128));
  // Must stop the test, since the next lines copy the 6 header bytes without a further check.
  ASSERT_GE(group.size(), 6u) << "icon group 128 is missing";
  WORD header[3];
  std::memcpy(header, group.data(), sizeof header);
  EXPECT_EQ(header[0], 0);  // reserved
  EXPECT_EQ(header[1], 1);  // icons, not cursors
  ASSERT_EQ(header[2], 2);
  ASSERT_EQ(group.size(), 6 + 2 * sizeof(GroupIconEntry));

  struct Case {
    int side;
    int bits;
  };
  const Case cases[] = {{256, 24}, {32, 32}};
  for (int i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::to_string(c.side) + " pixels");
    GroupIconEntry entry;
    std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
    // A byte cannot hold 256, so that size is stored as 256 % 256 = 0, while 32 stays 32.
    EXPECT_EQ(entry.width, c.side % 256);
    EXPECT_EQ(entry.height, c.side % 256);
    EXPECT_EQ(entry.color_count, 0);
    EXPECT_EQ(entry.planes, 1);
    EXPECT_EQ(entry.bit_count, c.bits);

    EXPECT_EQ(ResourceLanguages(RT_ICON, MAKEINTRESOURCEA(entry.id)), std::vector<WORD>{kJapanese});
    const std::vector<BYTE> image = ResourceBytes(RT_ICON, MAKEINTRESOURCEA(entry.id));
    ASSERT_EQ(image.size(), entry.bytes_in_resource);
    const size_t xor_size = ((c.side * c.bits + 31) / 32) * 4 * c.side;
    const size_t and_size = ((c.side + 31) / 32) * 4 * c.side;
    // Confirms the layout MaskBit and Alpha rely on. The 256 pixel image needs 40 + 768 * 256 + 32
    // * 256 = 204840 bytes, the 32 pixel one 40 + 4096 + 128 = 4264.
    ASSERT_EQ(image.size(), sizeof(BITMAPINFOHEADER) + xor_size + and_size);
    BITMAPINFOHEADER info;
    std::memcpy(&info, image.data(), sizeof info);
    EXPECT_EQ(info.biSize, sizeof info);
    EXPECT_EQ(info.biWidth, c.side);
    EXPECT_EQ(info.biHeight, 2 * c.side);  // image and mask
    EXPECT_EQ(info.biPlanes, 1);
    EXPECT_EQ(info.biBitCount, c.bits);
    EXPECT_EQ(info.biCompression, DWORD{BI_RGB});

    // The disk does not reach the corners: they show the background.
    EXPECT_TRUE(MaskBit(image, c.side, c.bits, 0, 0));
    EXPECT_FALSE(MaskBit(image, c.side, c.bits, c.side / 2, c.side / 2));
    // The 24 bit image has no alpha byte, so its transparency rests on the mask alone.
    if (c.bits == 32) {
      EXPECT_EQ(Alpha(image, c.side, 0, 0), 0);
      EXPECT_EQ(Alpha(image, c.side, c.side / 2, c.side / 2), 255);
    }

    // Zero for both sizes, without LR_DEFAULTSIZE, keeps the size of the resource, which the
    // bitmap check below depends on.
    HICON icon =
        CreateIconFromResourceEx(const_cast<BYTE*>(image.data()), static_cast<DWORD>(image.size()),
                                 TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr) << "the system refuses the image";
    ICONINFO icon_info = {};
    // GetIconInfo creates copies of both bitmaps, which the caller has to delete apart from the
    // icon itself.
    ASSERT_TRUE(GetIconInfo(icon, &icon_info));
    BITMAP color = {};
    GetObjectW(icon_info.hbmColor, sizeof color, &color);
    EXPECT_EQ(color.bmWidth, c.side);
    EXPECT_EQ(color.bmHeight, c.side);
    DeleteObject(icon_info.hbmColor);
    DeleteObject(icon_info.hbmMask);
    DestroyIcon(icon);
  }
}

// LoadIconA returns a shared icon that must not be destroyed, so just the bitmaps from GetIconInfo
// are released here.
TEST(ApplicationIcon, LoadsAtTheStandardSize) {
  HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(128));
  ASSERT_NE(icon, nullptr);
  ICONINFO icon_info = {};
  ASSERT_TRUE(GetIconInfo(icon, &icon_info));
  BITMAP mask = {};
  GetObjectW(icon_info.hbmMask, sizeof mask, &mask);
  EXPECT_EQ(mask.bmWidth, GetSystemMetrics(SM_CXICON));
  if (icon_info.hbmColor != nullptr) DeleteObject(icon_info.hbmColor);
  DeleteObject(icon_info.hbmMask);
}

// SetUp loads the version block afresh for each test, and a fatal failure there skips the test
// body. Query returns pointers into block_, so they hold as long as the vector is not changed and
// need no freeing.
class VersionResource : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t path[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    ASSERT_GT(size, 0u) << "no version resource";
    block_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block_.data()));
  }

  // The value at a sub-block path, or null with size 0.
  void* Query(const wchar_t* sub_block, UINT* size) {
    void* value = nullptr;
    *size = 0;
    if (!VerQueryValueW(block_.data(), sub_block, &value, size)) return nullptr;
    return value;
  }

  std::vector<BYTE> block_;
};

TEST_F(VersionResource, FixedInfoIsVersion1001ForAWin32Application) {
  UINT size = 0;
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(Query(L"\\", &size));
  ASSERT_NE(fixed, nullptr);
  ASSERT_EQ(size, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
  EXPECT_EQ(fixed->dwFileFlags, 0u);
  EXPECT_EQ(fixed->dwFileOS, DWORD{VOS__WINDOWS32});
  EXPECT_EQ(fixed->dwFileType, DWORD{VFT_APP});
  EXPECT_EQ(fixed->dwFileSubtype, 0u);
}

TEST_F(VersionResource, OneTranslationJapaneseShiftJis) {
  UINT size = 0;
  const auto* translation = static_cast<const WORD*>(Query(L"\\VarFileInfo\\Translation", &size));
  ASSERT_NE(translation, nullptr);
  // One language and code page pair is two WORDs, 4 bytes; a second translation would make it 8.
  ASSERT_EQ(size, 4u);
  EXPECT_EQ(translation[0], 0x0411);
  EXPECT_EQ(translation[1], 932);
}

TEST_F(VersionResource, StringsOfTheJapaneseTable) {
  struct Case {
    const wchar_t* key;
    const char* utf8;
  };
  // clang-format off
  const Case cases[] = {
      {L"CompanyName", "Yrrn developers"},
      {L"FileDescription", u8"ゆらりん セーブデータエディタ"},
      {L"FileVersion", "1.0.0.1"},
      {L"InternalName", "Yrrn.exe"},
      {L"LegalCopyright", kRightsNotice},
      {L"OriginalFilename", "Yrrn.exe"},
      {L"ProductName", u8"ゆらりん"},
      {L"ProductVersion", "1.0.0.1"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.key, CP_UTF8));
    // The table name is the translation pair in hexadecimal: 0411 for the language and 03a4, which
    // is 932, for the code page.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\041103a4\\") + c.key;
    UINT size = 0;
    const auto* value = static_cast<const wchar_t*>(Query(path.c_str(), &size));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(std::wstring(value), Widen(c.utf8));
  }
}

}  // namespace
