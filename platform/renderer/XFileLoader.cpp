/*
 * Turns the bytes of a .x model into one merged triangle mesh and a material list. LoadXMesh calls
 * Load, which checks the 16-byte header, inflates a compressed body, and has Parser pull tokens
 * from Lexer by recursive descent. Frames and meshes pile up in flat vectors during parsing. Only
 * afterwards are the frame matrices multiplied out and the meshes appended one by one, so a
 * frame's matrix or a named material may come later in the file than what uses it. Bad data at any
 * stage throws XFileError, which becomes the caller's error text.
 */
#include "platform/renderer/XFileLoader.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace gd {
namespace {

// Thrown inside the loader for anything wrong with the data; LoadXMesh turns
// it into its error message.
class XFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Being noreturn lets value-returning functions such as ReadCount end in a failure without a dummy
// return, and lets switch cases that call it go without a break.
[[noreturn]] void Fail(const std::string& message) {
  throw XFileError(message);
}

// Assembles the value byte by byte, low byte first, so p needs no alignment and the host's byte
// order does not matter: bytes 34 12 give 0x1234. The caller must have checked that two bytes are
// there.
uint16_t ReadU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t ReadU32(const uint8_t* p) {
  // Each byte is widened to unsigned before its shift. Left as int, a top byte of 0x80 or more
  // would be shifted into the sign bit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Ignores case for the ASCII letters only, whatever the locale, so "MESH" matches "Mesh". The size
// test must come first, because std::equal is given no end for b and would read past a shorter
// one.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) {
             return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
           };
           return lower(x) == lower(y);
         });
}

// Printable form of four header bytes for messages.
std::string Printable(const uint8_t* p, size_t n) {
  // Unprintable bytes become '?', so a damaged header cannot put control characters or a zero byte
  // into the error text.
  std::string s;
  for (size_t i = 0; i < n; ++i) s += (p[i] >= 0x20 && p[i] < 0x7F) ? static_cast<char>(p[i]) : '?';
  return s;
}

// ---------------------------------------------------------------------------
// MSZIP: after the header, the decompressed size as a DWORD, then blocks of
// [WORD decompressed size][WORD compressed size]["CK"][raw deflate data],
// where the compressed size counts the "CK". Each block holds at most 32 KiB
// and may refer back into the data decompressed before it.

constexpr size_t kMsZipBlock = 32768;
// Used twice: to step over the header, and by the lexer to turn positions in the body into file
// offsets for messages.
constexpr size_t kHeaderSize = 16;

// Decodes the blocks in order into one growing buffer, which doubles as the history for the next
// block. A body that stops right after its size field gives an empty result, which Load later
// rejects as holding no mesh.
std::vector<uint8_t> InflateMsZip(std::span<const uint8_t> data) {
  if (data.size() < 4) Fail("compressed data ends before its size field");
  const size_t declared = ReadU32(data.data());
  std::vector<uint8_t> out;
  // The declared size is only a hint for the first allocation. Capping it by the overall limit and
  // by eight times the input keeps a tiny file that claims gigabytes from reserving them; out
  // still grows beyond the hint if the blocks need it.
  out.reserve(std::min({declared, kMaxXFileDecompressed, data.size() * 8}));

  z_stream zs{};
  // Negative window bits tell zlib to expect raw deflate data with no zlib header or checksum,
  // which is what follows each "CK".
  if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) Fail("could not start decompression");
  // Frees zlib's state on every way out, including the exceptions thrown by Fail and by a resize
  // that runs out of memory.
  struct Closer {
    z_stream* s;
    ~Closer() { inflateEnd(s); }
  } closer{&zs};

  size_t pos = 4;
  for (int block = 0; pos < data.size(); ++block) {
    // Six bytes are the two size WORDs plus "CK". The subtraction cannot wrap, since pos only
    // moves on by amounts already checked against what is left.
    if (data.size() - pos < 6) Fail("compressed block " + std::to_string(block) + " is truncated");
    const size_t expanded = ReadU16(&data[pos]);
    const size_t packed = ReadU16(&data[pos + 2]);
    pos += 4;
    // packed includes the two signature bytes, so a value below 2 would make the later packed - 2
    // wrap to a huge input length.
    if (packed < 2 || packed > data.size() - pos) {
      Fail("compressed block " + std::to_string(block) + " runs past the end of the data");
    }
    if (data[pos] != 'C' || data[pos + 1] != 'K') {
      Fail("compressed block " + std::to_string(block) + " lacks its 'CK' signature");
    }
    if (expanded > kMsZipBlock) {
      Fail("compressed block " + std::to_string(block) + " claims more than 32 KiB");
    }
    // Tested before the resize below, so the output never grows past the limit, however many
    // blocks follow.
    if (out.size() + expanded > kMaxXFileDecompressed) {
      Fail("compressed data expands past " + std::to_string(kMaxXFileDecompressed >> 20) + " MiB");
    }
    // Each block is a deflate stream of its own, so the decoder starts afresh. The reset also
    // drops zlib's window, which is why the history has to be handed over again right after it.
    if (inflateReset(&zs) != Z_OK) Fail("could not restart decompression");
    if (!out.empty()) {
      // Deflate can look back at most 32 KiB, so only the tail of the output is passed on. With
      // 40000 bytes decoded, the window is the last 32768, starting at byte 7232.
      const size_t window = std::min(out.size(), kMsZipBlock);
      if (inflateSetDictionary(&zs, out.data() + out.size() - window, static_cast<uInt>(window)) !=
          Z_OK) {
        Fail("could not carry the history into compressed block " + std::to_string(block));
      }
    }
    // The resize may move the buffer, so next_out is taken after it. The dictionary set above is
    // unaffected, as zlib keeps its own copy.
    const size_t before = out.size();
    out.resize(before + expanded);
    // zlib declares next_in without const by default, but inflate only reads through it.
    zs.next_in = const_cast<Bytef*>(&data[pos + 2]);
    zs.avail_in = static_cast<uInt>(packed - 2);
    zs.next_out = out.data() + before;
    zs.avail_out = static_cast<uInt>(expanded);
    // A block that declares no output skips inflate, since there is nothing to write. Otherwise
    // Z_FINISH asks for the whole block in one call.
    const int result = expanded == 0 ? Z_STREAM_END : inflate(&zs, Z_FINISH);
    // What counts is that the block filled exactly its declared size. Z_OK and Z_BUF_ERROR are
    // accepted then, because zlib can report them when the output is full before it has seen the
    // end-of-stream mark. A block that yields fewer bytes leaves avail_out above zero and fails.
    if (zs.avail_out != 0 || (result != Z_STREAM_END && result != Z_OK && result != Z_BUF_ERROR)) {
      Fail("compressed block " + std::to_string(block) + " is damaged");
    }
    pos += packed;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Tokens of both encodings. Text numbers arrive as Words and are converted
// where a number is expected; binary numbers arrive one list element at a
// time as Integer or Float.

enum class Kind : uint8_t {
  End,
  Word,     // text: a run of characters up to a delimiter (names and numbers)
  Name,     // binary name
  String,   // quoted string
  Integer,  // binary integer
  Float,    // binary float
  Guid,
  Template,
  OpenBrace,
  CloseBrace,
  Separator,  // ';' or ','
  Other,      // template syntax: [ ] ( ) < > . and type keywords
};

// Only the field that matches kind is meaningful: integer for Integer, number for Float, text for
// words, names, strings and text GUIDs. text points into the lexer's data rather than owning its
// characters, so the data must outlive the token.
struct Token {
  Kind kind = Kind::End;
  std::string_view text;
  uint32_t integer = 0;
  double number = 0.0;
  size_t offset = 0;
};

// Hides the two encodings behind one token stream with a single token of lookahead. It borrows the
// data, which must stay in place for as long as the lexer or its tokens are in use.
class Lexer {
 public:
  // Offsets in messages count from the start of the (uncompressed) file,
  // whose 16-byte header precedes `data`.
  Lexer(std::span<const uint8_t> data, bool binary, bool doubles)
      : data_(data), binary_(binary), floatSize_(doubles ? 8 : 4) {}

  // Reads a token at most once and keeps it until Next takes it. The returned reference is good
  // only until that call, so copy the token to hold it longer.
  const Token& Peek() {
    if (!peeked_) peeked_ = Read();
    return *peeked_;
  }
  Token Next() {
    Token t = Peek();
    peeked_.reset();
    return t;
  }

  // Whether the unread data could hold `count` more numbers: a text number
  // takes at least two bytes (a digit and a delimiter), a binary one four.
  bool CouldHold(uint64_t count) const {
    // pos_ already lies behind a peeked token, so this must be asked right after a count was taken
    // with Next. With 100 bytes left, text can hold 50 more numbers and binary 25.
    const uint64_t left = data_.size() - pos_;
    return count <= left / (binary_ ? 4 : 2);
  }

 private:
  Token Read() { return binary_ ? ReadBinary() : ReadText(); }

  Token Make(Kind kind, size_t offset, std::string_view text = {}) {
    Token t;
    t.kind = kind;
    t.offset = offset + kHeaderSize;
    t.text = text;
    return t;
  }
  std::string_view View(size_t from, size_t to) const {
    return {reinterpret_cast<const char*>(data_.data()) + from, to - from};
  }

  static bool IsDelimiter(uint8_t c) {
    // The first test also settles the zero byte, for which strchr would match the string's
    // terminator. '#' is in the set so that a comment glued to a number, as in "12#note", still
    // ends it.
    return c <= ' ' || std::strchr("{};,\"<>[]()#", c) != nullptr;
  }

  Token ReadText() {
    const size_t n = data_.size();
    // Loops because blanks and comments may alternate any number of times before the next token.
    // Both '#' and '//' comments run to the end of the line.
    for (;;) {
      while (pos_ < n && data_[pos_] <= ' ') ++pos_;
      if (pos_ < n &&
          (data_[pos_] == '#' || (data_[pos_] == '/' && pos_ + 1 < n && data_[pos_ + 1] == '/'))) {
        while (pos_ < n && data_[pos_] != '\n') ++pos_;
        continue;
      }
      break;
    }
    const size_t at = pos_;
    if (at == n) return Make(Kind::End, at);
    // Consumes one character whatever it is, so each call moves forward and the callers' loops
    // must reach End.
    const uint8_t c = data_[pos_++];
    switch (c) {
      case '{':
        return Make(Kind::OpenBrace, at);
      case '}':
        return Make(Kind::CloseBrace, at);
      case ';':
      case ',':
        return Make(Kind::Separator, at);
      case '"':
      case '<': {
        const uint8_t close = c == '"' ? '"' : '>';
        const auto* found =
            static_cast<const uint8_t*>(std::memchr(data_.data() + pos_, close, n - pos_));
        if (found == nullptr) {
          Fail(std::string(c == '"' ? "string" : "GUID") + " starting at byte " +
               std::to_string(at + kHeaderSize) + " is never closed");
        }
        // The view leaves out the quotes or angle brackets, and the position moves past the
        // closing one. There are no escapes: the first matching close character ends the text.
        const size_t end = static_cast<size_t>(found - data_.data());
        pos_ = end + 1;
        return Make(c == '"' ? Kind::String : Kind::Guid, at, View(at + 1, end));
      }
      case '>':
      case '[':
      case ']':
      case '(':
      case ')':
        return Make(Kind::Other, at);
      default:
        break;
    }
    // A lone '/' stays part of the word, so only the start of a '//' comment cuts it off.
    while (pos_ < n && !IsDelimiter(data_[pos_]) &&
           !(data_[pos_] == '/' && pos_ + 1 < n && data_[pos_ + 1] == '/')) {
      ++pos_;
    }
    const std::string_view word = View(at, pos_);
    return Make(word == "template" ? Kind::Template : Kind::Word, at, word);
  }

  // Must be called before each read of binary data. Comparing with what is left, rather than
  // adding to pos_, means a huge length read from the file cannot overflow the test.
  void Need(size_t bytes, size_t at) const {
    if (data_.size() - pos_ < bytes) {
      Fail("binary data is truncated at byte " + std::to_string(at + kHeaderSize));
    }
  }

  // A list token yields its elements over several calls: the list header sets listLeft_, and later
  // calls take one element each until it reaches zero. An integer list of 3 therefore gives three
  // Integer tokens, just as three single integers would, and the parser need not know how the
  // numbers were grouped.
  Token ReadBinary() {
    for (;;) {
      const size_t at = pos_;
      // Needs no length check of its own, because the list header was accepted only if its whole
      // contents fit in the data.
      if (listLeft_ > 0) {
        --listLeft_;
        Token t = Make(listFloats_ ? Kind::Float : Kind::Integer, at);
        if (!listFloats_) {
          t.integer = ReadU32(&data_[pos_]);
          pos_ += 4;
        } else if (floatSize_ == 4) {
          float f;
          std::memcpy(&f, &data_[pos_], 4);
          t.number = f;
          pos_ += 4;
        } else {
          std::memcpy(&t.number, &data_[pos_], 8);
          pos_ += 8;
        }
        return t;
      }
      if (pos_ == data_.size()) return Make(Kind::End, at);
      Need(2, at);
      const uint16_t code = ReadU16(&data_[pos_]);
      pos_ += 2;
      switch (code) {
        case 1:    // name: DWORD length, characters
        case 2: {  // string: DWORD length, characters, terminator
          Need(4, at);
          const uint32_t length = ReadU32(&data_[pos_]);
          pos_ += 4;
          Need(length, at);
          const std::string_view text = View(pos_, pos_ + length);
          pos_ += length;
          if (code == 1) return Make(Kind::Name, at, text);
          // The terminator is a ';' or ',' token, stored as a WORD or a DWORD
          // (whose upper half would be the impossible token code 0).
          if (data_.size() - pos_ >= 2 &&
              (ReadU16(&data_[pos_]) == 0x14 || ReadU16(&data_[pos_]) == 0x13)) {
            pos_ += 2;
            if (data_.size() - pos_ >= 2 && ReadU16(&data_[pos_]) == 0) pos_ += 2;
          }
          return Make(Kind::String, at, text);
        }
        case 3: {  // integer
          Need(4, at);
          Token t = Make(Kind::Integer, at);
          t.integer = ReadU32(&data_[pos_]);
          pos_ += 4;
          return t;
        }
        case 5:  // GUID
          Need(16, at);
          pos_ += 16;
          return Make(Kind::Guid, at);
        case 6:    // integer list
        case 7: {  // float list
          Need(4, at);
          const uint64_t count = ReadU32(&data_[pos_]);
          pos_ += 4;
          // Done in 64 bits, so even the largest 32-bit count times 8 cannot wrap round and slip
          // past the comparison.
          const uint64_t size = code == 6 ? 4 : floatSize_;
          if (count * size > data_.size() - pos_) {
            Fail("list at byte " + std::to_string(at + kHeaderSize) + " holds " +
                 std::to_string(count) + " values but the data ends first");
          }
          listLeft_ = static_cast<uint32_t>(count);
          listFloats_ = code == 7;
          // Goes round again to deliver the first element. An empty list leaves listLeft_ at zero,
          // so the loop simply reads the token after it.
          continue;
        }
        case 10:
          return Make(Kind::OpenBrace, at);
        case 11:
          return Make(Kind::CloseBrace, at);
        case 19:
        case 20:
          return Make(Kind::Separator, at);
        case 31:
          return Make(Kind::Template, at);
        default:
          if ((code >= 12 && code <= 18) || (code >= 40 && code <= 53))
            return Make(Kind::Other, at);
          Fail("unknown binary token " + std::to_string(code) + " at byte " +
               std::to_string(at + kHeaderSize));
      }
    }
  }

  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  bool binary_;
  // Size in bytes of the values in a float list, fixed by the header: 4 or 8. Integers take 4 in
  // either case.
  uint32_t floatSize_;
  uint32_t listLeft_ = 0;
  bool listFloats_ = false;
  std::optional<Token> peeked_;
};

// ---------------------------------------------------------------------------
// What the parser keeps of the file.

struct Matrix {
  double m[4][4];
  static Matrix Identity() {
    Matrix r{};
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0;
    return r;
  }
  // Compares exactly, without a tolerance. A matrix that is merely close to identity takes the
  // general path, which gives the right result as well; the test only lets untouched coordinates
  // be copied bit for bit.
  bool IsIdentity() const {
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        if (m[r][c] != (r == c ? 1.0 : 0.0)) return false;
      }
    }
    return true;
  }
  // Row vectors: (a * b) applies a first, then b.
  friend Matrix operator*(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
      }
    }
    return r;
  }
};

struct FrameNode {
  int parent;  // -1 for a top-level frame
  Matrix local;
};

// A material is either written out in the mesh's list or referred to by name. Names are looked up
// only when meshes are merged, so the definition may follow the mesh.
struct MaterialSlot {
  bool byName = false;
  std::string name;  // when byName
  XMaterial material{};
};

// Mirrors the file's layout: positions and normals have separate index lists, and faces may have
// any number of corners. The start vectors begin with a 0 and gain one entry per face, so faces of
// 3 and 4 corners give {0, 3, 7} and the second face owns corners 3 to 6.
struct ParsedMesh {
  int frame = -1;                // -1: not inside a frame
  std::vector<float> positions;  // 3 per vertex
  std::vector<uint32_t> faceStart{
      0};  // face f's corners: corners[faceStart[f] .. faceStart[f + 1])
  std::vector<uint32_t> corners;
  bool hasNormals = false;
  std::vector<float> normals;  // 3 per normal
  std::vector<uint32_t> normalFaceStart{0};
  std::vector<uint32_t> normalCorners;
  bool hasUv = false;
  std::vector<float> uvs;  // 2 per vertex
  bool hasMaterialList = false;
  std::vector<uint32_t> faceMaterials;
  std::vector<MaterialSlot> materials;

  size_t VertexCount() const { return positions.size() / 3; }
  size_t FaceCount() const { return faceStart.size() - 1; }
};

// Opaque white, used where a mesh has no material list, a named material is not found, or a list
// is shorter than its indices need.
XMaterial DefaultMaterial() {
  XMaterial m{};
  m.material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  return m;
}

// A recursive descent parser that gathers its results in the public members below. ParseFile is
// meant to run once per object, and the results are read after it returns.
class Parser {
 public:
  explicit Parser(Lexer& lexer) : lex_(lexer) {}

  void ParseFile() {
    for (;;) {
      const Token t = lex_.Next();
      switch (t.kind) {
        case Kind::End:
          return;
        case Kind::Template:
          SkipTemplate();
          break;
        case Kind::Word:
        case Kind::Name:
          if (LooksNumeric(t)) break;  // stray data between objects
          // The type stays valid while OpenObject reads on, because it is a view into the file
          // data and not into the lexer's current token. Top-level objects have no parent frame
          // and start at depth 1.
          ParseObject(t.text, OpenObject(t), -1, 1);
          break;
        case Kind::OpenBrace:
          SkipToClose();
          break;
        case Kind::CloseBrace:
          Fail("unmatched '}' at byte " + std::to_string(t.offset));
        default:
          break;
      }
    }
  }

  std::vector<FrameNode> frames;
  std::vector<ParsedMesh> meshes;
  // Totals over every mesh of the file, held to kMaxXFileVertices and
  // kMaxXFileTriangles as they are read.
  size_t vertexTotal = 0;
  size_t triangleTotal = 0;
  std::unordered_map<std::string, XMaterial> namedMaterials;  // the first of each name

 private:
  // Tells a stray number from the start of an object by its first character. Only text needs this,
  // as binary numbers arrive as Integer or Float and never as Word.
  static bool LooksNumeric(const Token& t) {
    if (t.kind != Kind::Word || t.text.empty()) return false;
    const char c = t.text[0];
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
  }

  // After an object's template name: an optional object name, '{' and an
  // optional GUID. Returns the object name.
  std::string OpenObject(const Token& type) {
    std::string name;
    if (lex_.Peek().kind == Kind::Word || lex_.Peek().kind == Kind::Name) name = lex_.Next().text;
    const Token open = lex_.Next();
    if (open.kind != Kind::OpenBrace) {
      Fail("expected '{' after " + std::string(type.text) + " at byte " +
           std::to_string(open.offset));
    }
    if (lex_.Peek().kind == Kind::Guid) lex_.Next();
    return name;
  }

  // Reads up to and including the '}' closing the current object.
  void SkipToClose() {
    size_t depth = 1;
    for (;;) {
      const Token t = lex_.Next();
      if (t.kind == Kind::End) Fail("data ends inside an object");
      if (t.kind == Kind::OpenBrace) ++depth;
      if (t.kind == Kind::CloseBrace && --depth == 0) return;
    }
  }

  void SkipTemplate() {
    for (;;) {
      const Token t = lex_.Next();
      if (t.kind == Kind::End) Fail("data ends inside a template");
      // Whatever stands between the keyword and the brace, normally the template's name, is
      // dropped. Template definitions are not used: the layouts of the known objects are built
      // into the parser.
      if (t.kind == Kind::OpenBrace) return SkipToClose();
    }
  }

  // The rest of an object after its data members: nested objects, each
  // handed to onObject just after its '{' (which must read through the
  // matching '}'), and references, handed to onReference.
  void ParseChildren(
      const std::function<void(std::string_view type, const std::string& name)>& onObject,
      const std::function<void(const std::string& name)>& onReference = {}) {
    for (;;) {
      const Token t = lex_.Next();
      switch (t.kind) {
        case Kind::End:
          Fail("data ends inside an object");
        case Kind::CloseBrace:
          return;
        case Kind::OpenBrace: {
          std::string name;
          // Takes the first word inside the braces as the name and passes over the rest, such as a
          // GUID. Another '{' cannot belong to a reference, so it is reported at the offset of the
          // opening brace.
          for (Token r = lex_.Next(); r.kind != Kind::CloseBrace; r = lex_.Next()) {
            if (r.kind == Kind::End || r.kind == Kind::OpenBrace) {
              Fail("reference at byte " + std::to_string(t.offset) + " is not closed");
            }
            if ((r.kind == Kind::Word || r.kind == Kind::Name) && name.empty()) name = r.text;
          }
          if (onReference) onReference(name);
          break;
        }
        case Kind::Word:
        case Kind::Name:
          if (LooksNumeric(t)) break;  // extra data values are ignored
          onObject(t.text, OpenObject(t));
          break;
        case Kind::Template:
          SkipTemplate();
          break;
        default:
          break;
      }
    }
  }

  // Finishes an object whose data has been read, passing over its nested objects. Unlike
  // SkipToClose, it checks that what remains is built from well-formed objects and references.
  void SkipChildren() {
    ParseChildren([this](std::string_view, const std::string&) { SkipToClose(); });
  }

  // Skips any run of separators before a value, so "1.0;2.0;;,3.0" reads as three numbers. The
  // format's exact punctuation is thus not enforced, and text and binary files can share the same
  // reading code.
  Token NextValue(const char* what) {
    Token t = lex_.Next();
    while (t.kind == Kind::Separator) t = lex_.Next();
    if (t.kind == Kind::End) Fail(std::string("data ends where ") + what + " was expected");
    return t;
  }

  [[noreturn]] static void Expected(const char* what, const Token& t) {
    Fail(std::string("expected ") + what + " at byte " + std::to_string(t.offset));
  }

  double ReadNumber(const char* what) {
    const Token t = NextValue(what);
    double value = 0.0;
    if (t.kind == Kind::Float) {
      value = t.number;
    } else if (t.kind == Kind::Integer) {
      value = t.integer;
    } else if (t.kind == Kind::Word) {
      std::string_view text = t.text;
      // std::from_chars accepts a minus sign but not a plus, so a leading '+' is removed first.
      // The whole word must then be used up: "1.5x" is refused.
      if (!text.empty() && text[0] == '+') text.remove_prefix(1);
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (ec != std::errc() || end != text.data() + text.size()) Expected(what, t);
    } else {
      Expected(what, t);
    }
    // Catches words like "nan" and "inf", which from_chars accepts, and doubles too large for a
    // float, so ReadFloat's narrowing cannot produce infinity.
    if (!std::isfinite(value) || std::abs(value) > std::numeric_limits<float>::max()) {
      Fail(std::string(what) + " at byte " + std::to_string(t.offset) + " is not a finite number");
    }
    return value;
  }

  float ReadFloat(const char* what) { return static_cast<float>(ReadNumber(what)); }

  // Accepts a whole number however it is stored: an Integer, a Float such as 3.0, or a word of
  // plain digits. The range test comes before the cast, since converting an out-of-range double is
  // undefined. "-1" and "3.0" as text are refused.
  uint32_t ReadCount(const char* what) {
    const Token t = NextValue(what);
    if (t.kind == Kind::Integer) return t.integer;
    if (t.kind == Kind::Float && t.number >= 0.0 && t.number <= 4294967295.0 &&
        t.number == std::floor(t.number)) {
      return static_cast<uint32_t>(t.number);
    }
    if (t.kind == Kind::Word) {
      uint32_t value = 0;
      const char* first = t.text.data();
      const char* last = first + t.text.size();
      const auto [end, ec] = std::from_chars(first, last, value);
      if (ec == std::errc() && end == last) return value;
    }
    Expected(what, t);
  }

  std::string ReadString(const char* what) {
    const Token t = NextValue(what);
    if (t.kind != Kind::String) Expected(what, t);
    return std::string(t.text);
  }

  // Refuses a count whose items could not fit in the rest of the data, before
  // anything is read or allocated for them.
  void CheckCount(uint32_t count, uint64_t numbersEach, const char* what) {
    // numbersEach is 64 bits wide, so the product cannot overflow: three coordinates for each of
    // 4294967295 vertices is still compared correctly.
    if (!lex_.CouldHold(count * numbersEach)) {
      Fail(std::string(what) + " (" + std::to_string(count) + ") is more than the data can hold");
    }
  }

  static void CheckDepth(int depth) {
    if (depth > kMaxXFileDepth) {
      Fail("objects are nested more than " + std::to_string(kMaxXFileDepth) + " deep");
    }
  }

  // Called with the object's '{' already consumed, and reads through its matching '}' on each
  // branch. Frames come back here for their children with depth + 1, so the depth check is what
  // bounds the recursion and the stack it uses.
  void ParseObject(std::string_view type, const std::string& name, int frame, int depth) {
    CheckDepth(depth);
    if (SameName(type, "Frame")) {
      ParseFrame(frame, depth);
    } else if (SameName(type, "Mesh")) {
      ParseMesh(frame, depth);
    } else if (SameName(type, "Material")) {
      XMaterial material = ParseMaterial(depth);
      // try_emplace leaves an existing entry alone, so a later material of the same name changes
      // nothing. An unnamed one is parsed but dropped, as nothing could refer to it.
      if (!name.empty()) namedMaterials.try_emplace(name, std::move(material));
    } else {
      SkipToClose();
    }
  }

  // Adds its node before reading any child, so a parent's index is always lower than its
  // children's. Load relies on this to compute the matrices in a single forward pass.
  void ParseFrame(int parent, int depth) {
    const int self = static_cast<int>(frames.size());
    frames.push_back({parent, Matrix::Identity()});
    ParseChildren([&](std::string_view type, const std::string& name) {
      if (SameName(type, "FrameTransformMatrix")) {
        // Read into a local first and stored by index, because nested frames append to the vector
        // and may move it, which would leave a held reference dangling. If a frame has several
        // matrices, the last one counts.
        Matrix local{};
        for (auto& row : local.m) {
          for (double& value : row) value = ReadNumber("a frame matrix value");
        }
        frames[self].local = local;
        SkipChildren();
      } else {
        ParseObject(type, name, self, depth + 1);
      }
    });
  }

  // Reads `count` faces: a corner count, then that many indices below `limit`.
  // Faces of the mesh itself (not of its normals) become triangles: those are
  // counted against kMaxXFileTriangles before their corners are read.
  void ReadFaces(uint32_t count, uint32_t limit, const char* what, std::vector<uint32_t>& start,
                 std::vector<uint32_t>& corners, bool becomeTriangles) {
    for (uint32_t f = 0; f < count; ++f) {
      const uint32_t n = ReadCount("a face's corner count");
      CheckCount(n, 1, "a face's corner count");
      if (becomeTriangles && n >= 3) {
        // A face of n corners is later split into n - 2 triangles, so 5 corners add 3. Faces with
        // fewer than 3 corners add none, and the test for n >= 3 also keeps the subtraction from
        // wrapping.
        triangleTotal += n - 2;
        if (triangleTotal > kMaxXFileTriangles) {
          Fail("the file's faces make more than " + std::to_string(kMaxXFileTriangles) +
               " triangles");
        }
      }
      for (uint32_t k = 0; k < n; ++k) {
        const uint32_t index = ReadCount("a face index");
        // Every index is checked here, so the merging code can use it to address vertices or
        // normals without looking again. It also means that 0xFFFFFFFF is never stored, since the
        // limit itself is a 32-bit number.
        if (index >= limit) {
          Fail("face " + std::to_string(f) + " uses " + what + " " + std::to_string(index) +
               " but there are only " + std::to_string(limit));
        }
        corners.push_back(index);
      }
      start.push_back(static_cast<uint32_t>(corners.size()));
    }
  }

  // Vertices and faces come first in fixed order, then the optional parts in any order. For
  // normals, texture coordinates and the material list, the first of each is used and repeats are
  // skipped. Whether their counts agree with the mesh is checked later, in AppendMesh.
  void ParseMesh(int frame, int depth) {
    ParsedMesh mesh;
    mesh.frame = frame;
    const uint32_t vertexCount = ReadCount("the vertex count");
    CheckCount(vertexCount, 3, "the vertex count");
    vertexTotal += vertexCount;
    if (vertexTotal > kMaxXFileVertices) {
      Fail("the file has more than " + std::to_string(kMaxXFileVertices) + " vertices");
    }
    for (uint32_t i = 0; i < vertexCount; ++i) {
      for (int k = 0; k < 3; ++k) mesh.positions.push_back(ReadFloat("a vertex coordinate"));
    }
    const uint32_t faceCount = ReadCount("the face count");
    CheckCount(faceCount, 1, "the face count");
    ReadFaces(faceCount, vertexCount, "vertex", mesh.faceStart, mesh.corners, true);

    ParseChildren([&](std::string_view type, const std::string&) {
      CheckDepth(depth + 1);
      if (SameName(type, "MeshNormals") && !mesh.hasNormals) {
        mesh.hasNormals = true;
        const uint32_t normalCount = ReadCount("the normal count");
        CheckCount(normalCount, 3, "the normal count");
        for (uint32_t i = 0; i < normalCount; ++i) {
          for (int k = 0; k < 3; ++k) mesh.normals.push_back(ReadFloat("a normal coordinate"));
        }
        const uint32_t normalFaces = ReadCount("the normal face count");
        CheckCount(normalFaces, 1, "the normal face count");
        ReadFaces(normalFaces, normalCount, "normal", mesh.normalFaceStart, mesh.normalCorners,
                  false);
        SkipChildren();
      } else if (SameName(type, "MeshTextureCoords") && !mesh.hasUv) {
        mesh.hasUv = true;
        const uint32_t count = ReadCount("the texture coordinate count");
        CheckCount(count, 2, "the texture coordinate count");
        for (uint32_t i = 0; i < count; ++i) {
          for (int k = 0; k < 2; ++k) mesh.uvs.push_back(ReadFloat("a texture coordinate"));
        }
        SkipChildren();
      } else if (SameName(type, "MeshMaterialList") && !mesh.hasMaterialList) {
        mesh.hasMaterialList = true;
        ParseMaterialList(mesh, depth + 1);
      } else {
        SkipToClose();
      }
    });
    // The mesh is stored only once complete, so its number in error messages is its position in
    // the file's order, counting from 0.
    meshes.push_back(std::move(mesh));
  }

  void ParseMaterialList(ParsedMesh& mesh, int depth) {
    // The declared count serves only as a limit for the indices. Nothing is allocated from it, and
    // the materials actually present may be fewer or more.
    const uint32_t materialCount = ReadCount("the material count");
    const uint32_t indexCount = ReadCount("the face material count");
    CheckCount(indexCount, 1, "the face material count");
    for (uint32_t i = 0; i < indexCount; ++i) {
      const uint32_t index = ReadCount("a face material");
      if (index >= materialCount) {
        Fail("face " + std::to_string(i) + " uses material " + std::to_string(index) +
             " but the list declares " + std::to_string(materialCount));
      }
      mesh.faceMaterials.push_back(index);
    }
    ParseChildren(
        [&](std::string_view type, const std::string&) {
          if (SameName(type, "Material")) {
            CheckDepth(depth + 1);
            // Inline materials and references go into the same list in the order they are met,
            // because the face indices count both kinds together.
            mesh.materials.push_back({false, {}, ParseMaterial(depth + 1)});
          } else {
            SkipToClose();
          }
        },
        [&](const std::string& name) {
          mesh.materials.push_back({true, name, {}});
        });
  }

  XMaterial ParseMaterial(int depth) {
    CheckDepth(depth);
    XMaterial m{};
    D3DMATERIAL9& d = m.material;
    // The values are read in the order the file stores them: four colour parts, the power, then
    // specular and emissive colours of three parts each. The last two have no alpha in the file,
    // so it is set to 1.
    d.Diffuse.r = ReadFloat("a material colour");
    d.Diffuse.g = ReadFloat("a material colour");
    d.Diffuse.b = ReadFloat("a material colour");
    d.Diffuse.a = ReadFloat("a material colour");
    d.Power = ReadFloat("the specular power");
    d.Specular.r = ReadFloat("a material colour");
    d.Specular.g = ReadFloat("a material colour");
    d.Specular.b = ReadFloat("a material colour");
    d.Specular.a = 1.0f;
    d.Emissive.r = ReadFloat("a material colour");
    d.Emissive.g = ReadFloat("a material colour");
    d.Emissive.b = ReadFloat("a material colour");
    d.Emissive.a = 1.0f;
    ParseChildren([&](std::string_view type, const std::string&) {
      // The first file name that is not empty is kept. For this and any other child, SkipToClose
      // then reads what remains of the object through its '}'.
      if (SameName(type, "TextureFilename") && m.textureFile.empty()) {
        m.textureFile = ReadString("a texture file name");
      }
      SkipToClose();
    });
    return m;
  }

  Lexer& lex_;
};

// ---------------------------------------------------------------------------
// Merging the parsed meshes.

struct Transform {
  bool identity = true;
  Matrix point = Matrix::Identity();
  double normal[3][3] = {};  // row vectors: the inverse transpose, up to a positive scale
};

// Points and normals need different matrices once a frame scales unevenly. Cofactors avoid a
// division by the determinant, so even a matrix that has no inverse gives finite work here; their
// missing scale is made good in TransformNormal. Stretching x by 2 gives the diagonal (1, 2, 2),
// which turns the normal (1, 1, 0) into (1, 2, 0), still at right angles to the stretched surface.
Transform MakeTransform(const Matrix& m) {
  Transform t;
  t.identity = m.IsIdentity();
  t.point = m;
  // Cofactors of the upper 3x3 give det * inverse transpose; the determinant's
  // sign is put back so mirrored frames do not turn normals inside out.
  const auto& a = m.m;
  double c[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Taking the other two rows and columns in cyclic order builds the cofactor's alternating
      // sign into the subtraction, so no separate sign is needed.
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      c[i][j] = a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1];
    }
  }
  // Expands along the first row, reusing the cofactors already computed. For a mirror in x, with
  // diagonal (-1, 1, 1), the cofactors are (1, -1, -1) and the determinant is -1, so the sign
  // turns them into (-1, 1, 1).
  const double det = a[0][0] * c[0][0] + a[0][1] * c[0][1] + a[0][2] * c[0][2];
  const double sign = det < 0.0 ? -1.0 : 1.0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) t.normal[i][j] = c[i][j] * sign;
  }
  return t;
}

void TransformPoint(const Transform& t, const float* in, float* out) {
  if (t.identity) {
    std::copy(in, in + 3, out);
    return;
  }
  for (int j = 0; j < 3; ++j) {
    // The point is a row vector with an implied fourth component of 1, so the translation is in
    // row 3. The sum is done in double and rounded to float once.
    const double v = in[0] * t.point.m[0][j] + in[1] * t.point.m[1][j] + in[2] * t.point.m[2][j] +
                     t.point.m[3][j];
    out[j] = static_cast<float>(v);
  }
}

void TransformNormal(const Transform& t, const float* in, float* out) {
  if (t.identity) {
    std::copy(in, in + 3, out);
    return;
  }
  double v[3];
  for (int j = 0; j < 3; ++j) {
    v[j] = in[0] * t.normal[0][j] + in[1] * t.normal[1][j] + in[2] * t.normal[2][j];
  }
  const double inLength =
      std::sqrt(double{in[0]} * in[0] + double{in[1]} * in[1] + double{in[2]} * in[2]);
  const double outLength = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // Restores the length the normal had in the file instead of forcing it to 1. If the matrix
  // flattens the normal to nothing, the result is a zero vector rather than a division by zero.
  const double scale = outLength > 0.0 ? inLength / outLength : 0.0;
  for (int j = 0; j < 3; ++j) out[j] = static_cast<float>(v[j] * scale);
}

// Adds one mesh to the merged output. Its vertices and materials go behind those already there,
// and its indices are shifted by those starting positions. The consistency checks come first,
// because the loops below index normals and texture coordinates without testing again.
void AppendMesh(const ParsedMesh& mesh, size_t meshNumber, const Transform& transform,
                const std::unordered_map<std::string, XMaterial>& named, MeshData& out,
                std::vector<XMaterial>& materials) {
  const std::string which = "mesh " + std::to_string(meshNumber);
  const size_t vertexCount = mesh.VertexCount();
  const size_t faceCount = mesh.FaceCount();
  if (mesh.hasNormals) {
    if (mesh.normalFaceStart.size() != mesh.faceStart.size()) {
      Fail(which + " has " + std::to_string(faceCount) + " faces but " +
           std::to_string(mesh.normalFaceStart.size() - 1) + " normal faces");
    }
    for (size_t f = 0; f < faceCount; ++f) {
      // Normals are matched to corners by position within the face, so each face needs as many
      // normal corners as it has vertex corners.
      if (mesh.normalFaceStart[f + 1] - mesh.normalFaceStart[f] !=
          mesh.faceStart[f + 1] - mesh.faceStart[f]) {
        Fail(which + ": face " + std::to_string(f) + " and its normal face differ in corners");
      }
    }
  }
  if (mesh.hasUv && mesh.uvs.size() / 2 != vertexCount) {
    Fail(which + " has " + std::to_string(vertexCount) + " vertices but " +
         std::to_string(mesh.uvs.size() / 2) + " texture coordinates");
  }

  // Materials of this mesh, appended to the merged list.
  const size_t materialBase = materials.size();
  if (!mesh.hasMaterialList) {
    materials.push_back(DefaultMaterial());
  } else {
    uint32_t highest = 0;
    for (uint32_t m : mesh.faceMaterials) highest = std::max(highest, m);
    // An empty face list still needs one material, because materialOf then gives index 0. For
    // example, a highest index of 5 with 2 materials present leaves 4 to fill in, which is allowed
    // only if the list has at least 4 entries.
    const size_t needed = size_t{highest} + 1;
    const size_t present = mesh.materials.size();
    // Missing materials are filled in with the default one, but never more of
    // them than the list has entries (a damaged count must not allocate).
    if (needed > present && needed - present > std::max<size_t>(mesh.faceMaterials.size(), 1)) {
      Fail(which + " uses material " + std::to_string(highest) + " but its list holds " +
           std::to_string(present));
    }
    for (const MaterialSlot& slot : mesh.materials) {
      if (!slot.byName) {
        materials.push_back(slot.material);
      } else {
        auto found = named.find(slot.name);
        materials.push_back(found != named.end() ? found->second : DefaultMaterial());
      }
    }
    for (size_t i = present; i < needed; ++i) materials.push_back(DefaultMaterial());
  }
  auto materialOf = [&](size_t face) -> uint32_t {
    const auto& list = mesh.faceMaterials;
    // A face past the end of the list takes the last entry, so a list with a single index covers
    // the whole mesh. With {0, 2}, face 5 gets material 2.
    const uint32_t local = list.empty() ? 0 : face < list.size() ? list[face] : list.back();
    return static_cast<uint32_t>(materialBase + local);
  };

  const size_t base = out.vertices.size();
  // Vertex numbers must stay below kNoNeighbour, so that a real index cannot be mistaken for that
  // marker. The same test guards the copies added below.
  if (base + vertexCount >= kNoNeighbour) Fail("the file has too many vertices");
  out.vertices.resize(base + vertexCount);
  for (size_t v = 0; v < vertexCount; ++v) {
    MeshVertex& vertex = out.vertices[base + v];
    vertex = MeshVertex{};
    TransformPoint(transform, &mesh.positions[3 * v], vertex.position);
    if (mesh.hasUv) {
      vertex.uv[0] = mesh.uvs[2 * v];
      vertex.uv[1] = mesh.uvs[2 * v + 1];
    }
  }

  // Which normal each file vertex carries; a vertex met again with another
  // normal is copied (once per distinct normal).
  constexpr uint32_t kUnset = 0xFFFFFFFFu;
  std::vector<uint32_t> normalOf(mesh.hasNormals ? vertexCount : 0, kUnset);
  // Maps a vertex and normal pair to the copy made for it, so that corners sharing both also share
  // one output vertex. Without it, each repeated corner would add another vertex.
  std::unordered_map<uint64_t, uint32_t> copies;
  std::vector<uint32_t> slots;
  for (size_t f = 0; f < faceCount; ++f) {
    slots.clear();
    for (uint32_t c = mesh.faceStart[f]; c < mesh.faceStart[f + 1]; ++c) {
      uint32_t v = mesh.corners[c];
      if (mesh.hasNormals) {
        const uint32_t n = mesh.normalCorners[mesh.normalFaceStart[f] + (c - mesh.faceStart[f])];
        if (normalOf[v] == kUnset) {
          normalOf[v] = n;
          TransformNormal(transform, &mesh.normals[3 * size_t{n}], out.vertices[base + v].normal);
        } else if (normalOf[v] != n) {
          // Vertex in the high half, normal in the low half, so different pairs cannot collide:
          // vertex 5 with normal 7 gives 0x0000000500000007. Normals are told apart by index, not
          // by value.
          const uint64_t key = (uint64_t{v} << 32) | n;
          auto [it, added] = copies.try_emplace(key, 0u);
          if (added) {
            if (out.vertices.size() >= kNoNeighbour) Fail("the file has too many vertices");
            // Copied by value before the push_back, which may move the vertex array. The copy
            // keeps the position and texture coordinates and gets only a new normal.
            MeshVertex copy = out.vertices[base + v];
            TransformNormal(transform, &mesh.normals[3 * size_t{n}], copy.normal);
            // Stored relative to base, like the file's own vertex numbers, because base is added
            // once for both cases when the corner goes into slots.
            it->second = static_cast<uint32_t>(out.vertices.size() - base);
            out.vertices.push_back(copy);
          }
          v = it->second;
        }
      }
      slots.push_back(static_cast<uint32_t>(base + v));
    }
    // Splits the face into a fan around its first corner: corners 0 1 2 3 become (0, 1, 2) and (0,
    // 2, 3). The bound is written i + 1 < size so that an empty face does not wrap below zero.
    // Each triangle adds one attribute, keeping attributes in step with every three indices.
    for (size_t i = 1; i + 1 < slots.size(); ++i) {
      out.indices.insert(out.indices.end(), {slots[0], slots[i], slots[i + 1]});
      out.attributes.push_back(materialOf(f));
    }
  }
}

// Runs the stages in order and returns only a complete result. The size check must come before
// anything looks at the header, whose format and float size are four characters each at offsets 8
// and 12.
MeshData Load(std::span<const uint8_t> bytes, std::vector<XMaterial>& materials) {
  if (bytes.size() < kHeaderSize) {
    Fail("too short for a .x file (" + std::to_string(bytes.size()) + " bytes)");
  }
  if (std::memcmp(bytes.data(), "xof ", 4) != 0) Fail("not a .x file: no 'xof ' signature");
  const std::string_view format(reinterpret_cast<const char*>(bytes.data()) + 8, 4);
  const std::string_view floats(reinterpret_cast<const char*>(bytes.data()) + 12, 4);
  // "tzip" and "bzip" are the compressed forms of "txt " and "bin ": once inflated, their body is
  // read exactly like the plain one.
  const bool compressed = format == "tzip" || format == "bzip";
  const bool binary = format == "bin " || format == "bzip";
  if (!compressed && format != "txt " && format != "bin ") {
    Fail("unsupported .x format '" + Printable(bytes.data() + 8, 4) + "'");
  }
  if (floats != "0032" && floats != "0064") {
    Fail("unsupported .x float size '" + Printable(bytes.data() + 12, 4) + "'");
  }

  // Declared out here because body, the lexer and its tokens point into it, so it has to live
  // until parsing is over.
  std::vector<uint8_t> inflated;
  std::span<const uint8_t> body = bytes.subspan(kHeaderSize);
  if (compressed) {
    inflated = InflateMsZip(body);
    body = inflated;
  }

  Lexer lexer(body, binary, floats == "0064");
  Parser parser(lexer);
  parser.ParseFile();
  if (parser.meshes.empty()) Fail("the file holds no mesh");

  // One pass in index order is enough. If frame 1 lies in frame 0, global[1] is local 1 times
  // global[0], which applies the child's own matrix first and then its parent's.
  std::vector<Matrix> global(parser.frames.size());
  for (size_t i = 0; i < parser.frames.size(); ++i) {
    const FrameNode& frame = parser.frames[i];
    // Frames are recorded before their children, so the parent is done.
    global[i] =
        frame.parent < 0 ? frame.local : frame.local * global[static_cast<size_t>(frame.parent)];
  }

  MeshData out;
  for (size_t i = 0; i < parser.meshes.size(); ++i) {
    const ParsedMesh& mesh = parser.meshes[i];
    const Transform transform = MakeTransform(
        mesh.frame < 0 ? Matrix::Identity() : global[static_cast<size_t>(mesh.frame)]);
    AppendMesh(mesh, i, transform, parser.namedMaterials, out, materials);
  }
  // Meshes with only vertices, or with no face of three or more corners, parse without error but
  // leave nothing to draw. This has to be tested after the merge, since one mesh with triangles is
  // enough.
  if (out.indices.empty()) Fail("the file's meshes have no faces");
  out.adjacency = ComputeAdjacency(out, 0.0f);
  return out;
}

}  // namespace

// The outer boundary of the loader: bad data, exhausted memory and oversized containers come back
// as an empty optional with a message. Both output pointers may be null.
std::optional<MeshData> LoadXMesh(std::span<const uint8_t> bytes, std::string* error,
                                  std::vector<XMaterial>* materials) {
  auto failed = [&](const std::string& message) -> std::optional<MeshData> {
    if (error) *error = message;
    return std::nullopt;
  };
  try {
    std::vector<XMaterial> merged;
    MeshData mesh = Load(bytes, merged);
    // Written only after Load has succeeded, so the caller's material list is left as it was when
    // loading fails. The error text is cleared on success, so an old message does not linger.
    if (materials) *materials = std::move(merged);
    if (error) error->clear();
    return mesh;
  } catch (const XFileError& e) {
    return failed(std::string(".x data: ") + e.what());
  } catch (const std::bad_alloc&) {
    return failed(".x data: out of memory while loading");
  } catch (const std::length_error&) {
    return failed(".x data: too large to load");
  }
}

}  // namespace gd
