// The rules of ps.1.1 - ps.1.4 that a shader must keep before it is encoded or translated: the
// same checks run on assembled text and on token streams read from files.
#include "PixelShaderProgram.h"

namespace pixelshader {

namespace {

constexpr DWORD kMaskRgb = 0x7;
constexpr DWORD kMaskAlpha = 0x8;
constexpr DWORD kMaskAll = 0xF;
constexpr DWORD kSwizzleXyz = 0xA4;
constexpr DWORD kSwizzleXyw = 0xF4;
// Slots per phase in ps.1.4, and for the whole shader in the earlier versions.
constexpr unsigned kArithmeticSlots = 8;

bool IsArithmetic(Opcode opcode) {
  switch (opcode) {
    case kOpMov:
    case kOpAdd:
    case kOpSub:
    case kOpMad:
    case kOpMul:
    case kOpDp3:
    case kOpDp4:
    case kOpLrp:
    case kOpCnd:
    case kOpCmp:
      return true;
    default:
      return false;
  }
}

// The components of a source that an instruction reads, after its swizzle.
DWORD ReadMask(const Instruction& in, const Param& source) {
  // Most opcodes work channel by channel, so the channels written decide the channels read. The
  // dot products read a fixed set whatever they write.
  DWORD channels = in.dest.writeMask;
  if (in.opcode == kOpDp3) channels = kMaskRgb;
  if (in.opcode == kOpDp4) channels = kMaskAll;
  DWORD mask = 0;
  for (int c = 0; c < 4; ++c) {
    // Maps each channel through its selector pair: mov r0.rgb, r1.a has channels 0x7 and swizzle
    // 0xFF, so the result is 0x8, alpha alone.
    if (channels & (1u << c)) mask |= 1u << ((source.swizzle >> (2 * c)) & 3);
  }
  return mask;
}

// Walks the instructions once, in order, and stops at the first broken rule. The fields record
// what has been seen so far: the phase, the kind of instruction, the slots used and the components
// written. The checks therefore depend on being run in program order, and a Validator serves a
// single Run.
class Validator {
 public:
  Validator(const Program& program, std::string* errors)
      : program_(program), errors_(errors), minor_(program.minor), v14_(program.minor >= 4) {
    // The phase has to be found in advance: InPhase1 must know, while checking the first
    // instructions, whether a phase instruction is still to come.
    for (const Instruction& in : program.instructions) {
      if (in.opcode == kOpPhase) hasPhase_ = true;
    }
  }

  HRESULT Run() {
    if (minor_ < 1 || minor_ > 4) {
      if (errors_) *errors_ = "unsupported version ps.1." + std::to_string(minor_);
      return kFail;
    }
    const auto& list = program_.instructions;
    for (size_t i = 0; i < list.size(); ++i) {
      HRESULT r = Check(list[i], i > 0 ? &list[i - 1] : nullptr);
      if (r < 0) return r;
      // The writes of a co-issued pair take effect together, after both halves are checked. In
      // "mov r0.rgb, v0" followed by "+mov r0.a, r0.b", the second half reads the old r0.b, so it
      // fails unless r0.b was written before the pair.
      bool pairContinues = i + 1 < list.size() && list[i + 1].coIssue;
      if (!pairContinues) ApplyPendingWrites();
    }
    return 0;
  }

 private:
  HRESULT Fail(const Instruction& in, const std::string& message) {
    if (errors_) *errors_ = DescribeLocation(in) + ": " + message;
    return kFail;
  }

  std::string Version() const { return "ps.1." + std::to_string(minor_); }

  unsigned TempCount() const { return v14_ ? 6 : 2; }

  // A ps.1.4 shader without a phase instruction counts as being in its second phase, so it may
  // read the colour registers.
  bool InPhase1() const { return v14_ && hasPhase_ && !seenPhase_; }

  // Written components per register: temps r0-r5, and the texture registers of ps.1.1 - ps.1.3.
  DWORD& Written(const Param& p) {
    // Neither array index is checked here, so CheckRange must have passed first. Any type other
    // than a temporary lands in the texture array, so constants and inputs must not get this far.
    return p.type == kRegTemp ? tempWritten_[p.number] : textureWritten_[p.number];
  }

  // The pointer kept in the queue stays valid because it refers to a fixed array inside this
  // object.
  void Write(const Param& p, DWORD mask) { pending_.push_back({&Written(p), mask}); }

  void ApplyPendingWrites() {
    for (const PendingWrite& w : pending_) *w.target |= w.mask;
    pending_.clear();
  }

  HRESULT CheckRead(const Instruction& in, const Param& p, DWORD mask) {
    // Colour inputs and constants need no earlier write in the shader.
    if (p.type != kRegTemp && p.type != kRegTexture) return 0;
    // All the components read must be written: a register with only .rgb set (0x7) fails a read of
    // alpha (0x8).
    if ((Written(p) & mask) != mask) {
      return Fail(in, "register '" + p.text + "' is read before " +
                          (p.type == kRegTexture ? "a texture instruction declares it" : "it is written"));
    }
    return 0;
  }

  // count is one past the highest number: with a count of 2, r2 is refused and the message gives
  // the range r0-r1.
  HRESULT CheckRange(const Instruction& in, const Param& p, unsigned count, const char* letter) {
    if (p.number >= count) {
      return Fail(in, "register '" + p.text + "' does not exist in " + Version() + " (" + letter + "0-" +
                          letter + std::to_string(count - 1) + ")");
    }
    return 0;
  }

  HRESULT Check(const Instruction& in, const Instruction* previous) {
    if (!*OpcodeName(in.opcode, minor_)) {
      // Asking again as ps.1.4, which has a name for every supported opcode, tells an instruction
      // that needs a later version from one that is unknown.
      if (*OpcodeName(in.opcode, 4)) {
        return Fail(
            in, "instruction '" + in.name + "' needs ps.1." + (in.opcode == kOpPhase ? "4" : "2 or later"));
      }
      return Fail(in, "instruction '" + in.name + "' is not supported in " + Version());
    }
    // Later checks use in.dest and in.sources[0] without looking at their presence, so the operand
    // count has to be settled here.
    if (in.sources.size() != SourceCount(in.opcode, minor_) ||
        in.hasDest != (in.opcode != kOpNop && in.opcode != kOpPhase)) {
      return Fail(in, "wrong number of operands for '" + in.name + "'");
    }
    if (in.coIssue) {
      if (!IsArithmetic(in.opcode)) return Fail(in, "'" + in.name + "' cannot be co-issued with '+'");
      // Refusing a previous instruction that is itself co-issued limits a group to two. The null
      // test covers a '+' on the first instruction.
      if (!previous || !IsArithmetic(previous->opcode) || previous->coIssue) {
        return Fail(in, "'+' must pair an instruction with the arithmetic instruction before it");
      }
    }
    // nop and phase count too, so a def after either of them is refused.
    if (in.opcode != kOpDef) seenNonDef_ = true;
    switch (in.opcode) {
      case kOpDef:
        return CheckDef(in);
      case kOpPhase:
        return CheckPhase(in);
      case kOpNop:
        // A nop takes no arithmetic slot and does not end the texture instructions.
        return 0;
      case kOpTex:
      case kOpTexCoord:
        if (seenArithmetic_) {
          return Fail(in, "texture instruction '" + in.name +
                              "' must come before the arithmetic instructions" +
                              (v14_ ? " of its phase" : ""));
        }
        return v14_ ? CheckTexture14(in) : CheckTexture11(in);
      default:
        return CheckArithmetic(in, previous);
    }
  }

  HRESULT CheckDef(const Instruction& in) {
    if (seenNonDef_) return Fail(in, "def must come before every other instruction");
    const Param& d = in.dest;
    if (d.type != kRegConst) return Fail(in, "def needs a constant register, not '" + d.text + "'");
    HRESULT r = CheckRange(in, d, kConstCount, "c");
    if (r < 0) return r;
    if (d.writeMask != kMaskAll || d.shift != 0 || d.saturate) {
      return Fail(in, "def cannot take a write mask or modifier ('" + d.text + "')");
    }
    return 0;
  }

  HRESULT CheckPhase(const Instruction& in) {
    // Each phase has its own texture block, destination set and arithmetic slots, so those are
    // reset here. textureSelector_ is not, so a coordinate register keeps its selector across both
    // phases.
    if (seenPhase_) return Fail(in, "a shader has at most one phase instruction");
    seenPhase_ = true;
    seenArithmetic_ = false;
    textureDestinations_ = 0;
    arithmeticSlots_ = 0;
    // The alpha channels of the temporaries do not survive the phase change.
    for (DWORD& w : tempWritten_) w &= kMaskRgb;
    return 0;
  }

  HRESULT CheckNoDestModifiers(const Instruction& in) {
    const Param& d = in.dest;
    if (d.shift != 0 || d.saturate) return Fail(in, "'" + in.name + "' takes no instruction modifier");
    return 0;
  }

  HRESULT CheckTexture11(const Instruction& in) {
    const Param& d = in.dest;
    if (d.type != kRegTexture)
      return Fail(in, "'" + in.name + "' writes a texture register, not '" + d.text + "'");
    HRESULT r = CheckRange(in, d, kTextureCount, "t");
    if (r < 0) return r;
    if (d.writeMask != kMaskAll) return Fail(in, "'" + in.name + "' takes no write mask ('" + d.text + "')");
    r = CheckNoDestModifiers(in);
    if (r < 0) return r;
    // Only a texture instruction can have written the register by now, because none is accepted
    // after an arithmetic instruction in these versions.
    if (textureWritten_[d.number]) return Fail(in, "texture register '" + d.text + "' is declared twice");
    Write(d, kMaskAll);
    return 0;
  }

  HRESULT CheckTexture14(const Instruction& in) {
    const Param& d = in.dest;
    bool load = in.opcode == kOpTex;
    if (d.type != kRegTemp)
      return Fail(in, "'" + in.name + "' writes a temporary register, not '" + d.text + "'");
    HRESULT r = CheckRange(in, d, TempCount(), "r");
    if (r < 0) return r;
    r = CheckNoDestModifiers(in);
    if (r < 0) return r;
    // The destination number is also the texture stage, so texld is limited to r0-r3. texcrd
    // samples nothing and may write r4 and r5 as well.
    if (load && d.number >= kTextureCount) {
      return Fail(in, "texld '" + d.text + "' samples texture stage " + std::to_string(d.number) +
                          ", which is not supported (stages 0-3)");
    }
    // One bit per register, cleared at the phase, so the same register can be loaded once in each
    // phase.
    if (textureDestinations_ & (1u << d.number)) {
      return Fail(in, "'" + d.text + "' is already written by a texture instruction in this phase");
    }
    const Param& s = in.sources[0];
    bool divides = s.modifier == kModDz || s.modifier == kModDw;
    if (load) {
      if (d.writeMask != kMaskAll) return Fail(in, "texld takes no write mask ('" + d.text + "')");
    } else if (divides && d.writeMask != 0x3) {
      return Fail(in, "texcrd writes .rg after a projective divide ('" + d.text + "')");
    } else if (d.writeMask != 0x3 && d.writeMask != kMaskRgb) {
      return Fail(in, "texcrd writes .rgb or .rg ('" + d.text + "')");
    }
    r = CheckTextureSource(in, s, load);
    if (r < 0) return r;
    textureDestinations_ |= 1u << d.number;
    // texcrd marks just the components it writes, so a later read of alpha still needs another
    // write.
    Write(d, load ? kMaskAll : d.writeMask);
    return 0;
  }

  HRESULT CheckTextureSource(const Instruction& in, const Param& s, bool load) {
    if (s.modifier != kModNone && s.modifier != kModDz && s.modifier != kModDw) {
      return Fail(in, "source '" + s.text + "' of " + in.name + " takes only the _dz and _dw modifiers");
    }
    if (s.swizzle != kNoSwizzle && s.swizzle != kSwizzleXyz && s.swizzle != kSwizzleXyw) {
      return Fail(in, "source '" + s.text + "' of " + in.name + " takes only the .xyz and .xyw selectors");
    }
    // _dz also passes without a selector, since the default order already has z third. _dw needs
    // .xyw spelled out.
    if (s.modifier == kModDz && s.swizzle == kSwizzleXyw)
      return Fail(in, "_dz needs the .xyz selector ('" + s.text + "')");
    if (s.modifier == kModDw && s.swizzle != kSwizzleXyw)
      return Fail(in, "_dw needs the .xyw selector ('" + s.text + "')");
    if (s.type == kRegTexture) {
      HRESULT r = CheckRange(in, s, kTextureCount, "t");
      if (r < 0) return r;
      // No selector counts as .xyz (1) and .xyw is 2; 0 means the register has not been read yet.
      // Reading t0.xyz and later t0.xyw is therefore refused.
      int kind = s.swizzle == kSwizzleXyw ? 2 : 1;
      int& used = textureSelector_[s.number];
      if (used && used != kind)
        return Fail(in, "'" + s.text + "' must be read with the same selector as before");
      used = kind;
      // Coordinate registers hold their values from the start in ps.1.4, so there is no check for
      // an earlier write.
      return 0;
    }
    if (s.type != kRegTemp || !load) {
      return Fail(in, "source '" + s.text + "' of " + in.name + " must be a texture coordinate register" +
                          (load ? " or, after the phase, a temporary register" : ""));
    }
    if (!seenPhase_)
      return Fail(in, "texld reads temporary register '" + s.text + "' only after the phase instruction");
    if (s.modifier == kModDw || s.swizzle == kSwizzleXyw) {
      return Fail(in, "a temporary register source takes only the .xyz selector and _dz ('" + s.text + "')");
    }
    HRESULT r = CheckRange(in, s, TempCount(), "r");
    if (r < 0) return r;
    // A plain lookup needs two coordinates, r and g; _dz also divides by the third, so b must be
    // written too.
    DWORD mask = s.modifier == kModDz ? kMaskRgb : 0x3;
    return CheckRead(in, s, mask);
  }

  HRESULT CheckArithmetic(const Instruction& in, const Instruction* previous) {
    seenArithmetic_ = true;
    // A co-issued instruction shares the slot of the one before it. cmp costs two slots before
    // ps.1.4, so in ps.1.3 four of them fill all eight and a fifth fails.
    if (!in.coIssue) {
      arithmeticSlots_ += (in.opcode == kOpCmp && !v14_) ? 2 : 1;
      if (arithmeticSlots_ > kArithmeticSlots) {
        return Fail(in, "'" + in.name + "' goes past the " + std::to_string(kArithmeticSlots) +
                            " arithmetic instruction slots of " + Version() + (v14_ ? " in one phase" : ""));
      }
    }
    HRESULT r = CheckArithmeticDest(in);
    if (r < 0) return r;
    if (in.coIssue) {
      // previous cannot be null here: Check has already refused a '+' with nothing before it.
      r = CheckPair(*previous, in);
      if (r < 0) return r;
    }
    for (size_t k = 0; k < in.sources.size(); ++k) {
      r = CheckArithmeticSource(in, in.sources[k], k);
      if (r < 0) return r;
    }
    Write(in.dest, in.dest.writeMask);
    return 0;
  }

  HRESULT CheckArithmeticDest(const Instruction& in) {
    const Param& d = in.dest;
    HRESULT r;
    if (d.type == kRegTemp) {
      r = CheckRange(in, d, TempCount(), "r");
    } else if (d.type == kRegTexture && !v14_) {
      r = CheckRange(in, d, kTextureCount, "t");
    } else {
      return Fail(in, "register '" + d.text + "' cannot be written by '" + in.name + "'");
    }
    if (r < 0) return r;
    DWORD mask = d.writeMask;
    // Token streams can carry a mask of 0, which would otherwise pass as a write to nothing.
    if (mask == 0) return Fail(in, "empty write mask on '" + d.text + "'");
    if (!v14_ && mask != kMaskAll && mask != kMaskRgb && mask != kMaskAlpha) {
      return Fail(
          in, "write mask of '" + d.text + "' is not available in " + Version() + " (use .rgb, .a or none)");
    }
    if (in.opcode == kOpDp3 && !v14_ && mask == kMaskAlpha) {
      return Fail(in, "dp3 writes .rgb or all channels in " + Version() + " ('" + d.text + "')");
    }
    // _x8, _d4 and _d8 need ps.1.4; _x2, _x4 and _d2 work in every version. The range test also
    // stops decoded shifts such as -8.
    bool wideShift = d.shift == 3 || d.shift == -2 || d.shift == -3;
    if (d.shift < -3 || d.shift > 3 || (wideShift && !v14_)) {
      return Fail(in, "instruction modifier of '" + in.name + "' is not available in " + Version());
    }
    return 0;
  }

  HRESULT CheckPair(const Instruction& first, const Instruction& second) {
    if (first.opcode == kOpDp4 || second.opcode == kOpDp4) return Fail(second, "dp4 cannot be co-issued");
    DWORD a = first.dest.writeMask, b = second.dest.writeMask;
    // One half must write exactly .a and the other at least one colour channel and no alpha. Masks
    // 0x7 and 0x8 pass in either order; 0xF with 0x8 fails because both write alpha.
    bool split = (a == kMaskAlpha && b && !(b & kMaskAlpha)) || (b == kMaskAlpha && a && !(a & kMaskAlpha));
    if (!split) {
      return Fail(second,
                  "co-issued instructions write the colour (.rgb) and the alpha (.a) channels apart ('" +
                      first.dest.text + "', '" + second.dest.text + "')");
    }
    return 0;
  }

  HRESULT CheckArithmeticSource(const Instruction& in, const Param& s, size_t index) {
    HRESULT r;
    switch (s.type) {
      case kRegTemp:
        r = CheckRange(in, s, TempCount(), "r");
        break;
      case kRegInput:
        if (InPhase1())
          return Fail(in, "colour register '" + s.text + "' is only available after the phase instruction");
        r = CheckRange(in, s, kInputCount, "v");
        break;
      case kRegConst:
        r = CheckRange(in, s, kConstCount, "c");
        break;
      default:
        if (v14_)
          return Fail(in, "texture coordinate register '" + s.text + "' is read only by texld and texcrd");
        r = CheckRange(in, s, kTextureCount, "t");
        break;
    }
    // A number out of range must stop here, before CheckRead at the end uses it as an index.
    if (r < 0) return r;
    if (s.modifier == kModDz || s.modifier == kModDw) {
      return Fail(in, "modifier of '" + s.text + "' is only available on texld and texcrd");
    }
    if ((s.modifier == kModX2 || s.modifier == kModX2Neg) && !v14_) {
      return Fail(in, "source modifier _x2 of '" + s.text + "' is not available in " + Version());
    }
    // Whole-register and alpha reads work in every version. Before ps.1.4 blue can be replicated
    // only into alpha, as in mov r0.a, c0.b, and red and green not at all. The .xyz and .xyw forms
    // belong to texture instructions and fall to the default.
    switch (s.swizzle) {
      case kNoSwizzle:
      case 0xFF:
        break;
      case 0xAA:
        if (!v14_ && in.dest.writeMask != kMaskAlpha) {
          return Fail(in, "blue replicate '" + s.text + "' needs an alpha write mask in " + Version());
        }
        break;
      case 0x00:
      case 0x55:
        if (!v14_) return Fail(in, "selector of '" + s.text + "' is not available in " + Version());
        break;
      default:
        return Fail(in, "selector of '" + s.text + "' is not supported");
    }
    // Before ps.1.4 the condition of cnd is fixed to an unmodified r0.a; the other two sources
    // follow the general rules.
    if (in.opcode == kOpCnd && index == 0 && !v14_) {
      if (s.type != kRegTemp || s.number != 0 || s.swizzle != 0xFF || s.modifier != kModNone) {
        return Fail(in, "cnd compares r0.a in " + Version() + ", not '" + s.text + "'");
      }
    }
    return CheckRead(in, s, ReadMask(in, s));
  }

  struct PendingWrite {
    DWORD* target;
    DWORD mask;
  };

  const Program& program_;
  // May be null, in which case only the result code reports a failure.
  std::string* errors_;
  unsigned minor_;
  bool v14_;
  bool hasPhase_ = false;
  bool seenPhase_ = false;
  bool seenNonDef_ = false;
  bool seenArithmetic_ = false;
  unsigned arithmeticSlots_ = 0;
  unsigned textureDestinations_ = 0;
  // Bit c is set once component c has been written, in the same layout as a write mask. The size
  // matches the six temporaries of ps.1.4.
  DWORD tempWritten_[6] = {};
  DWORD textureWritten_[kTextureCount] = {};
  int textureSelector_[kTextureCount] = {};
  // Holds the writes of the current instruction or pair until Run applies them.
  std::vector<PendingWrite> pending_;
};

}  // namespace

// Reports the first failure only, and leaves errors untouched when the program passes.
HRESULT ValidateProgram(const Program& program, std::string* errors) {
  return Validator(program, errors).Run();
}

}  // namespace pixelshader
