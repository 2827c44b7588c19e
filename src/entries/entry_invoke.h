#pragma once
// Turns an entry's C++ signature into the uniform EntryInvoke: each parameter is read
// from the host's stack words by its type (int16_t, uint16_t, uint8_t, FarPtr), the
// rightmost parameter nearest the return address, and the result is packed as DX:AX.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "entries/entry_table.h"
#include "platform/far_ptr.h"

namespace gm720 {

namespace detail {

template <class T>
constexpr uint8_t ParamWords() {
  static_assert(std::is_same_v<T, int16_t> || std::is_same_v<T, uint16_t> || std::is_same_v<T, uint8_t> ||
                    std::is_same_v<T, FarPtr>,
                "entry parameters are words, bytes in words, or far pointers");
  return std::is_same_v<T, FarPtr> ? 2 : 1;
}

template <class T>
T ReadParam(const uint16_t* w) {
  if constexpr (std::is_same_v<T, FarPtr>) {
    return FarPtr{w[0], w[1]};  // offset at the lower address
  } else if constexpr (std::is_same_v<T, uint8_t>) {
    return static_cast<uint8_t>(w[0]);  // a byte argument fills a word; its low byte counts
  } else {
    return static_cast<T>(w[0]);
  }
}

template <class R>
constexpr ResultKind ResultOf() {
  if constexpr (std::is_void_v<R>) return ResultKind::None;
  else if constexpr (std::is_same_v<R, uint8_t>) return ResultKind::Byte;
  else if constexpr (std::is_same_v<R, uint16_t>) return ResultKind::Word;
  else {
    static_assert(std::is_same_v<R, FarPtr>, "entry results are AL, AX or DX:AX");
    return ResultKind::FarPointer;
  }
}

// Word offset of parameter I: the words of all parameters to its right.
template <std::size_t I, class... A>
constexpr uint8_t ParamOffset() {
  constexpr uint8_t sizes[] = {ParamWords<A>()..., 0};
  uint8_t offset = 0;
  for (std::size_t j = I + 1; j < sizeof...(A); ++j) offset = static_cast<uint8_t>(offset + sizes[j]);
  return offset;
}

}  // namespace detail

template <auto Fn>
struct Entry;

template <class R, class... A, R (*Fn)(A...)>
struct Entry<Fn> {
  static constexpr uint8_t kWords = (uint8_t{0} + ... + detail::ParamWords<A>());
  static constexpr ResultKind kResult = detail::ResultOf<R>();

  static uint32_t Invoke(const uint16_t* words) { return Call(words, std::index_sequence_for<A...>{}); }

 private:
  template <std::size_t... I>
  static uint32_t Call([[maybe_unused]] const uint16_t* words, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
      Fn(detail::ReadParam<A>(words + detail::ParamOffset<I, A...>())...);
      return 0;
    } else {
      const R r = Fn(detail::ReadParam<A>(words + detail::ParamOffset<I, A...>())...);
      if constexpr (std::is_same_v<R, FarPtr>) {
        return (uint32_t{r.segment} << 16) | r.offset;
      } else {
        return r;
      }
    }
  }
};

}  // namespace gm720
