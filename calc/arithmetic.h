// The arithmetic the calculation's digits rest on: every double and float operation rounded
// once, to its own type, as IEEE 754 says. On such a target the same texts give the same
// digits everywhere (x86-64, aarch64, Windows, WebAssembly). A target that evaluates in a
// wider format (x87 on 32-bit x86 without SSE2) would round twice and give other digits in
// the last place, so the calculation refuses to build there rather than answer differently.
#pragma once

#include <cfloat>
#include <limits>

static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<float>::is_iec559,
              "the calculation needs IEEE 754 double and single precision");
static_assert(FLT_EVAL_METHOD == 0,
              "floating-point expressions must be evaluated in their own type, each operation "
              "rounded once (FLT_EVAL_METHOD 0); on 32-bit x86 compile with -msse2 -mfpmath=sse, "
              "as calc/CMakeLists.txt does, not with the x87's extended precision");
