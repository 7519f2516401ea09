// A reading thread's buffer. At its start, the bytes the count asked to
// keep from the last read (they must be seen again with the next bytes);
// after them, the room the next read goes into. The reader fills the room,
// hands the count the kept and new bytes as one slice, and rolls the bytes
// the count answers it must keep to the front. The room is the same at
// every read, whatever is kept, so reads stay the same size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

class BufferDeLeitura {
public:
  // The bytes a buffer of `capacidade` needs, keeping up to `guardar` besides.
  // A sum past what a size holds is SIZE_MAX, which no host gives: the
  // reservation then fails as any too large one does, never one that wrapped
  // round to a few bytes.
  static std::size_t bytes_para(std::size_t capacidade, std::size_t guardar) {
    const std::size_t sala = std::max<std::size_t>(capacidade, 1);
    return guardar > SIZE_MAX - sala ? SIZE_MAX : sala + guardar;
  }
  // Over `bytes` (bytes_para(capacidade, guardar) of them, the caller's). A
  // room of none is one byte: a read of nothing would look like the end.
  BufferDeLeitura(char *bytes, std::size_t capacidade)
      : bytes_(bytes), capacidade_(std::max<std::size_t>(capacidade, 1)) {}

  // Where the next read goes, and how much it may bring.
  char *livre() { return bytes_ + guardados_; }
  std::size_t cabe() const { return capacidade_; }
  // `n` bytes were read into livre(): the kept bytes and those.
  std::string_view enche(std::size_t n) {
    cheios_ = guardados_ + n;
    return {bytes_, cheios_};
  }
  // Keeps the last `fica` bytes of what enche gave, moved to the front.
  void rola(std::size_t fica) {
    std::memmove(bytes_, bytes_ + (cheios_ - fica), fica);
    guardados_ = cheios_ = fica;
  }
  std::string_view guardados() const { return {bytes_, guardados_}; }
  void esvazia() { guardados_ = cheios_ = 0; }

private:
  char *bytes_;
  std::size_t capacidade_;
  std::size_t guardados_ = 0;
  std::size_t cheios_ = 0;
};
