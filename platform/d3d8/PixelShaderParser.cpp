/*
 * Parses ps.1.1 to ps.1.4 assembly text into a Program. Lex first cuts the whole text into tokens
 * that carry their line numbers and ends the list with a kEnd token. Parser then reads the
 * version, which decides the instruction names that are allowed, and after it one instruction at a
 * time until kEnd. Errors stop the work at once and are reported through FailAt with a line
 * number. Only the form of the text is checked here; whether registers exist or may be used in a
 * place is not.
 */
#include "PixelShaderParser.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace pixelshader {

namespace {

enum class TokenKind { kWord, kNumber, kComma, kPlus, kMinus, kEnd };

// The text keeps its original case for use in messages; comparisons go through Lower.
struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string text;
  int line = 0;
};

// Returns the failure code so that callers can report and leave in one statement. The error string
// is optional.
HRESULT FailAt(std::string* errors, int line, const std::string& message) {
  if (errors) *errors = "line " + std::to_string(line) + ": " + message;
  return kFail;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Changes ASCII letters only, independent of the locale.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Splits the text into words, numbers and punctuation, dropping comments.
HRESULT Lex(const char* text, size_t length, std::vector<Token>* tokens, std::string* errors) {
  // Counted from 1 and copied into each token as it is emitted, so errors found later can still
  // name the line.
  int line = 1;
  size_t i = 0;
  auto emit = [&](TokenKind kind, size_t begin, size_t end) {
    tokens->push_back(Token{kind, std::string(text + begin, end - begin), line});
  };
  // A zero byte ends the text even when length reaches further.
  while (i < length && text[i] != '\0') {
    char c = text[i];
    // Reads as zero at the end of the text, which keeps the two-character tests below inside the
    // buffer.
    char next = i + 1 < length ? text[i + 1] : '\0';
    if (c == '\n') {
      ++line, ++i;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
      ++i;
    } else if (c == ';' || (c == '/' && next == '/')) {
      while (i < length && text[i] != '\n' && text[i] != '\0') ++i;
    } else if (c == '/' && next == '*') {
      // Kept so that an unclosed comment is reported where it opens, not at the end of the text.
      int start = line;
      i += 2;
      while (i < length && text[i] != '\0' && !(text[i] == '*' && i + 1 < length && text[i + 1] == '/')) {
        if (text[i] == '\n') ++line;
        ++i;
      }
      if (i >= length || text[i] == '\0') return FailAt(errors, start, "the comment '/*' is never closed");
      i += 2;
    } else if (c == ',') {
      emit(TokenKind::kComma, i, i + 1), ++i;
    } else if (c == '+') {
      emit(TokenKind::kPlus, i, i + 1), ++i;
    } else if (c == '-') {
      emit(TokenKind::kMinus, i, i + 1), ++i;
    } else if (IsLetter(c)) {
      // Digits and dots belong to the word, so ps.1.1 and r0_bx2.a each stay one token and are
      // taken apart by the parser.
      size_t begin = i;
      while (i < length && (IsLetter(text[i]) || IsDigit(text[i]) || text[i] == '.')) ++i;
      emit(TokenKind::kWord, begin, i);
    } else if (IsDigit(c) || (c == '.' && IsDigit(next))) {
      size_t begin = i;
      // Deliberately loose: 1.2.3 is taken as one number here and turned down by ParseNumber.
      while (i < length) {
        char d = text[i];
        if (IsDigit(d) || d == '.') {
          ++i;
        } else if ((d == 'e' || d == 'E') && i > begin) {
          ++i;
          // A sign right after the exponent letter belongs to the number, so 1e-3 is one token.
          // Elsewhere a sign is a token of its own.
          if (i < length && (text[i] == '+' || text[i] == '-')) ++i;
        } else {
          break;
        }
      }
      if (i < length && (text[i] == 'f' || text[i] == 'F')) ++i;
      emit(TokenKind::kNumber, begin, i);
    } else if (c == '#') {
      return FailAt(errors, line, "preprocessor directives are not supported");
    } else {
      char shown[16];
      // Goes through unsigned char because plain char may be signed. Bytes outside printable ASCII
      // are shown in hexadecimal.
      if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F) {
        std::snprintf(shown, sizeof shown, "'%c'", c);
      } else {
        std::snprintf(shown, sizeof shown, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
      }
      return FailAt(errors, line, std::string("unexpected character ") + shown);
    }
  }
  // Peek and Take rely on this last token, which also means the list is never empty.
  tokens->push_back(Token{TokenKind::kEnd, "", line});
  return 0;
}

struct Mnemonic {
  const char* name;
  Opcode opcode;
};

// The texture instructions are not listed, because their names depend on the version;
// ParseMnemonic deals with them.
const Mnemonic kMnemonics[] = {
    {"nop", kOpNop}, {"mov", kOpMov}, {"add", kOpAdd},     {"sub", kOpSub}, {"mad", kOpMad},
    {"mul", kOpMul}, {"dp3", kOpDp3}, {"dp4", kOpDp4},     {"lrp", kOpLrp}, {"cnd", kOpCnd},
    {"cmp", kOpCmp}, {"def", kOpDef}, {"phase", kOpPhase},
};

// Tells which instructions may carry a scale or _sat modifier.
bool IsArithmeticOpcode(Opcode opcode) {
  return opcode != kOpNop && opcode != kOpDef && opcode != kOpPhase && opcode != kOpTex &&
         opcode != kOpTexCoord;
}

// Recursive descent over the token list, with pos_ as the only cursor. References to tokens stay
// valid during the parse because the list does not change after construction. The program and the
// error string belong to the caller.
class Parser {
 public:
  Parser(std::vector<Token> tokens, Program* program, std::string* errors)
      : tokens_(std::move(tokens)), program_(program), errors_(errors) {}

  HRESULT Run() {
    HRESULT r = ParseVersion();
    if (r < 0) return r;
    while (Peek().kind != TokenKind::kEnd) {
      r = ParseInstruction();
      if (r < 0) return r;
    }
    return 0;
  }

 private:
  // Looking beyond the end yields the closing kEnd token, so callers need no bounds checks.
  const Token& Peek(size_t ahead = 0) const {
    size_t at = pos_ + ahead;
    return at < tokens_.size() ? tokens_[at] : tokens_.back();
  }
  const Token& Take() {
    const Token& t = Peek();
    // The cursor stops on the last token, so taking repeatedly at the end keeps returning kEnd.
    if (pos_ < tokens_.size() - 1) ++pos_;
    return t;
  }

  static std::string Shown(const Token& t) {
    return t.kind == TokenKind::kEnd ? "the end of the text" : "'" + t.text + "'";
  }

  // Accepts ps.1.N and ps_1_N, in either letter case, with N from 1 to 4. The ps prefix is tested
  // separately to give a fitting message: vs.1.1 is told that a version is missing, ps.2.0 that it
  // is unsupported.
  HRESULT ParseVersion() {
    const Token& t = Take();
    std::string word = Lower(t.text);
    if (t.kind != TokenKind::kWord || word.size() < 2 || word.compare(0, 2, "ps") != 0) {
      return FailAt(errors_, t.line, "the shader must start with a version such as ps.1.1, not " + Shown(t));
    }
    bool dotted = word.size() == 6 && word[2] == '.' && word[3] == '1' && word[4] == '.';
    bool underscored = word.size() == 6 && word[2] == '_' && word[3] == '1' && word[4] == '_';
    if (!(dotted || underscored) || word[5] < '1' || word[5] > '4') {
      return FailAt(errors_, t.line, "unsupported version '" + t.text + "' (ps.1.1 to ps.1.4 are supported)");
    }
    program_->minor = static_cast<unsigned>(word[5] - '0');
    return 0;
  }

  // Reads an optional plus, the mnemonic, the destination and then the operands, each preceded by
  // a comma. The instruction is added to the program only when all of it has parsed.
  HRESULT ParseInstruction() {
    Instruction in;
    if (Peek().kind == TokenKind::kPlus) {
      Take();
      // A leading plus pairs this instruction with the one before it.
      in.coIssue = true;
    }
    const Token& t = Take();
    if (t.kind != TokenKind::kWord)
      return FailAt(errors_, t.line, "expected an instruction, found " + Shown(t));
    in.line = t.line;
    in.name = t.text;
    HRESULT r = ParseMnemonic(t, &in);
    if (r < 0) return r;
    in.hasDest = in.opcode != kOpNop && in.opcode != kOpPhase;
    unsigned sourceCount = SourceCount(in.opcode, program_->minor);
    // Text of the most recent operand, so a missing comma can be reported by what it should have
    // followed.
    std::string last = in.name;
    if (in.hasDest) {
      r = ParseDest(in, &in.dest);
      if (r < 0) return r;
      last = in.dest.text;
    }
    if (in.opcode == kOpDef) {
      // def takes four numbers in place of source registers and stores them as raw float bits.
      for (DWORD& bits : in.defBits) {
        r = ExpectComma(in, last);
        if (r < 0) return r;
        r = ParseNumber(&bits, &last);
        if (r < 0) return r;
      }
    } else {
      in.sources.resize(sourceCount);
      for (Param& source : in.sources) {
        r = ExpectComma(in, last);
        if (r < 0) return r;
        r = ParseSource(in, &source);
        if (r < 0) return r;
        last = source.text;
      }
    }
    // Line ends are not tokens, so a word or plus here simply starts the next instruction. In mov
    // r0, t0 t1 the stray t1 passes this test and is then rejected as an unsupported instruction.
    const Token& after = Peek();
    if (after.kind != TokenKind::kEnd && after.kind != TokenKind::kWord && after.kind != TokenKind::kPlus) {
      return FailAt(errors_, after.line,
                    "unexpected " + Shown(after) + " after the operands of '" + in.name + "'");
    }
    program_->instructions.push_back(std::move(in));
    return 0;
  }

  // Takes the part before the first underscore as the instruction and each later part as a
  // modifier: mul_sat is mul with saturation.
  HRESULT ParseMnemonic(const Token& t, Instruction* in) {
    std::string word = Lower(t.text);
    size_t cut = word.find('_');
    std::string base = word.substr(0, cut);
    bool v14 = program_->minor >= 4;
    bool found = false;
    for (const Mnemonic& m : kMnemonics) {
      if (base == m.name) in->opcode = m.opcode, found = true;
    }
    // The same two opcodes have different spellings before and from ps.1.4, and the spelling of
    // the other version is refused with a message of its own.
    if (base == "tex" || base == "texcoord") {
      if (v14)
        return FailAt(
            errors_, t.line,
            "'" + base + "' is not a ps.1.4 instruction (use " + (base == "tex" ? "texld" : "texcrd") + ")");
      in->opcode = base == "tex" ? kOpTex : kOpTexCoord, found = true;
    } else if (base == "texld" || base == "texcrd") {
      if (!v14) return FailAt(errors_, t.line, "'" + base + "' needs ps.1.4");
      in->opcode = base == "texld" ? kOpTex : kOpTexCoord, found = true;
    }
    if (!found) return FailAt(errors_, t.line, "unsupported instruction '" + t.text + "'");
    bool shiftSeen = false, satSeen = false;
    // cut is the underscore ahead of the modifier in hand. For mul_sat it starts at 3, the part
    // sat is read, no further underscore is found and the loop ends.
    while (cut != std::string::npos) {
      size_t next = word.find('_', cut + 1);
      std::string modifier =
          word.substr(cut + 1, next == std::string::npos ? std::string::npos : next - cut - 1);
      cut = next;
      if (!IsArithmeticOpcode(in->opcode)) {
        return FailAt(errors_, t.line, "'" + base + "' takes no instruction modifier ('" + t.text + "')");
      }
      bool known = false;
      for (const ScaleName& s : kScaleNames) {
        if (modifier == s.name) {
          if (shiftSeen) return FailAt(errors_, t.line, "more than one scale modifier in '" + t.text + "'");
          in->dest.shift = s.shift, shiftSeen = true, known = true;
        }
      }
      if (modifier == "sat") {
        if (satSeen) return FailAt(errors_, t.line, "_sat appears twice in '" + t.text + "'");
        in->dest.saturate = true, satSeen = true, known = true;
      }
      if (!known)
        return FailAt(errors_, t.line,
                      "unsupported instruction modifier '_" + modifier + "' in '" + t.text + "'");
    }
    return 0;
  }

  HRESULT ExpectComma(const Instruction& in, const std::string& last) {
    const Token& t = Peek();
    if (t.kind == TokenKind::kComma) {
      Take();
      return 0;
    }
    // When the text ends or the next token is on another line, the operand list was cut short, and
    // the instruction's own line is the useful one to report. Otherwise something else stands
    // where the comma belongs.
    if (t.kind == TokenKind::kEnd || t.line != in.line) {
      return FailAt(errors_, in.line, "'" + in.name + "' is missing operands after '" + last + "'");
    }
    return FailAt(errors_, t.line, "expected ',' after '" + last + "', found " + Shown(t));
  }

  // Stores the number's bit pattern and leaves its spelling in last for messages. The sign arrives
  // as a separate token and is applied after the conversion.
  HRESULT ParseNumber(DWORD* bits, std::string* last) {
    std::string text;
    if (Peek().kind == TokenKind::kMinus || Peek().kind == TokenKind::kPlus) text = Take().text;
    const Token& t = Take();
    if (t.kind != TokenKind::kNumber)
      return FailAt(errors_, t.line, "def expects a number, found " + Shown(t));
    std::string digits = t.text;
    // from_chars does not know the f suffix, and the check that all characters were used would
    // fail on it.
    if (!digits.empty() && (digits.back() == 'f' || digits.back() == 'F')) digits.pop_back();
    float value = 0.0f;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Converting 1.2.3 stops after 1.2, which the pointer comparison catches; a value too large
    // for a float, such as 1e99, is caught by the error code.
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size() || !std::isfinite(value)) {
      return FailAt(errors_, t.line, "invalid number '" + text + t.text + "' in def");
    }
    if (text == "-") value = -value;
    std::memcpy(bits, &value, sizeof value);
    *last = text + t.text;
    return 0;
  }

  // Splits "r0_bx2.a" into the register, its selector (after '.') and its modifier (after '_').
  HRESULT ParseRegister(const Token& t, Param* p, std::string* selector, std::string* modifier) {
    std::string word = Lower(t.text);
    // The position of the letter is cast to RegisterType, so this order must match the values of
    // that enumeration.
    static const char kLetters[] = "rvct";
    const char* letter = std::strchr(kLetters, word[0]);
    size_t i = 1;
    while (i < word.size() && IsDigit(word[i])) ++i;
    if (!letter || i == 1) return FailAt(errors_, t.line, "unknown register '" + t.text + "'");
    // At most four digits, so the number built below cannot overflow. The real limit of each
    // register file is not tested here.
    if (i > 5) return FailAt(errors_, t.line, "register '" + t.text + "' is out of range");
    p->type = static_cast<RegisterType>(letter - kLetters);
    p->number = 0;
    for (size_t d = 1; d < i; ++d) p->number = p->number * 10 + static_cast<unsigned>(word[d] - '0');
    // Each round reads one part up to the next mark. For r0_bx2.a the modifier becomes bx2 and
    // then the selector a; r0.a_bx2 gives the same, as the order is free.
    while (i < word.size()) {
      char mark = word[i];
      if (mark != '.' && mark != '_') return FailAt(errors_, t.line, "unknown register '" + t.text + "'");
      size_t end = i + 1;
      while (end < word.size() && word[end] != '.' && word[end] != '_') ++end;
      std::string part = word.substr(i + 1, end - i - 1);
      std::string* slot = mark == '.' ? selector : modifier;
      // Each kind of part may appear once and must not be empty, so r0.a.b and r0. are both
      // malformed.
      if (!slot->empty() || part.empty()) {
        return FailAt(
            errors_, t.line,
            std::string("malformed ") + (mark == '.' ? "selector" : "modifier") + " in '" + t.text + "'");
      }
      *slot = part;
      i = end;
    }
    return 0;
  }

  HRESULT ParseDest(const Instruction& in, Param* p) {
    const Token& t = Take();
    if (t.kind != TokenKind::kWord) {
      return FailAt(errors_, t.line, "'" + in.name + "' expects a destination register, found " + Shown(t));
    }
    std::string selector, modifier;
    HRESULT r = ParseRegister(t, p, &selector, &modifier);
    if (r < 0) return r;
    p->text = t.text;
    if (!modifier.empty()) {
      return FailAt(errors_, t.line,
                    "destination '" + t.text + "' takes no source modifier (put it on the instruction)");
    }
    // Without a selector, the write mask keeps its initial value.
    if (selector.empty()) return 0;
    static const char* kSets[] = {"rgba", "xyzw"};
    // The letters must come from one set and in rising order: .ra gives bits 0 and 3, mask 0x9,
    // while .ar and the mixed .xg fit neither set.
    for (const char* set : kSets) {
      DWORD mask = 0;
      int lastIndex = -1;
      bool ok = true;
      for (char c : selector) {
        const char* at = std::strchr(set, c);
        int index = at ? static_cast<int>(at - set) : -1;
        // One test covers three errors: an unknown letter has index -1, and a repeated or
        // misplaced letter does not exceed the last index.
        if (index <= lastIndex) {
          ok = false;
          break;
        }
        mask |= 1u << index;
        lastIndex = index;
      }
      if (ok) {
        p->writeMask = mask;
        return 0;
      }
    }
    return FailAt(errors_, t.line, "invalid write mask '." + selector + "' in '" + t.text + "'");
  }

  // Reads an optional minus or 1- prefix, then the register with its selector and modifier. Prefix
  // and modifier are merged into the single modifier value that Param holds.
  HRESULT ParseSource(const Instruction& in, Param* p) {
    std::string prefix;
    bool negate = false, complement = false;
    // The lexer splits 1-r0 into a number, a minus and a word, so two tokens are examined before
    // either is taken. Only the exact spelling 1 counts.
    if (Peek().kind == TokenKind::kNumber && Peek().text == "1" && Peek(1).kind == TokenKind::kMinus) {
      Take(), Take();
      complement = true, prefix = "1-";
    } else if (Peek().kind == TokenKind::kMinus) {
      Take();
      negate = true, prefix = "-";
    }
    const Token& t = Take();
    if (t.kind != TokenKind::kWord) {
      return FailAt(errors_, t.line, "'" + in.name + "' expects a source register, found " + Shown(t));
    }
    std::string selector, modifier;
    HRESULT r = ParseRegister(t, p, &selector, &modifier);
    if (r < 0) return r;
    p->text = prefix + t.text;
    // Swizzles hold two bits per component, x lowest. One letter is repeated four times, and three
    // letters repeat the last: rgb is 0xA4, or x, y, z, z, and rga is 0xF4, or x, y, w, w.
    static const struct {
      const char* name;
      DWORD swizzle;
    } kSelectors[] = {{"r", 0x00},   {"x", 0x00},   {"g", 0x55},   {"y", 0x55},    {"b", 0xAA},
                      {"z", 0xAA},   {"a", 0xFF},   {"w", 0xFF},   {"rgba", 0xE4}, {"xyzw", 0xE4},
                      {"rgb", 0xA4}, {"xyz", 0xA4}, {"rga", 0xF4}, {"xyw", 0xF4}};
    if (!selector.empty()) {
      bool known = false;
      for (const auto& s : kSelectors) {
        if (selector == s.name) p->swizzle = s.swizzle, known = true;
      }
      if (!known)
        return FailAt(errors_, t.line, "unsupported selector '." + selector + "' in '" + p->text + "'");
    }
    // Stands when the register has no suffix of its own; otherwise the table lookup below replaces
    // it.
    p->modifier = negate ? kModNeg : complement ? kModComp : kModNone;
    if (modifier.empty()) return 0;
    if (complement)
      return FailAt(errors_, t.line, "1-x cannot be combined with another modifier ('" + p->text + "')");
    for (const SourceModifierName& m : kSourceModifierNames) {
      if (modifier != m.name) continue;
      // In the table, kModNone as the negated form marks a modifier that has none.
      if (negate && m.negated == kModNone) {
        return FailAt(errors_, t.line, "the projective divide cannot be negated ('" + p->text + "')");
      }
      p->modifier = negate ? m.negated : m.plain;
      return 0;
    }
    return FailAt(errors_, t.line, "unsupported source modifier '_" + modifier + "' in '" + p->text + "'");
  }

  std::vector<Token> tokens_;
  size_t pos_ = 0;
  Program* program_;
  std::string* errors_;
};

}  // namespace

// Drops the program's earlier instructions first. After a failure the program may still hold those
// parsed before the error, so it should be used only on success.
HRESULT ParseProgramText(const char* text, size_t length, Program* program, std::string* errors) {
  program->instructions.clear();
  if (!text) {
    if (errors) *errors = "no shader text";
    return kFail;
  }
  std::vector<Token> tokens;
  HRESULT r = Lex(text, length, &tokens, errors);
  if (r < 0) return r;
  return Parser(std::move(tokens), program, errors).Run();
}

}  // namespace pixelshader
