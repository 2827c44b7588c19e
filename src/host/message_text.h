#pragma once
// Text for messages about what a user typed: a short, printable excerpt of it, and the
// nearest of the names that were meant.
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace gm720::host {

// `text` as a message may quote it: bytes outside printable ASCII as \xHH, and anything
// past the first `keep` characters left out ("1234...", 5000000 bytes").
std::string Excerpt(std::string_view text, size_t keep = 32);

// The name in `names` closest to `typed` (letter case aside), or "" when none is close
// enough to be what was meant.
std::string NearestName(std::string_view typed, const std::vector<std::string>& names);

// A stream onto `to` that shows every control character but newline and tab as \xHH. What
// the command says goes to a terminal, and a file name or a script's text quoted in it may
// hold bytes a terminal would act on.
class PrintableStream : public std::ostream {
 public:
  explicit PrintableStream(std::ostream& to) : std::ostream(&buffer_), buffer_(to) {}

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(std::ostream& to) : to_(to) {}

   protected:
    int_type overflow(int_type c) override;
    int sync() override;

   private:
    std::ostream& to_;
  };
  Buffer buffer_;
};

}  // namespace gm720::host
