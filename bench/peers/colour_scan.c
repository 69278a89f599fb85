/* peer_colour_scan PICTURE.bmp [RUNS]: the floor of tracing a curve: the
 * pixels of a 24-bit BMP, once in memory as 0x00BBGGRR words, scanned for
 * the red class of digitizing (red 64..255, green and blue 0..192, red the
 * largest, pure white skipped), RUNS times (default 5). Prints the best
 * scan in milliseconds and the count of red pixels. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "raw_io.h"

static uint32_t le32(const unsigned char* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static long scan(const uint32_t* pixels, size_t n) {
  long hits = 0;
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = pixels[i];
    if (c == 0xFFFFFFu) continue;
    int r = (int)(c & 0xFF), g = (int)(c >> 8 & 0xFF), b = (int)(c >> 16 & 0xFF);
    if (r >= 64 && g <= 192 && b <= 192 && r >= g && r >= b) ++hits;
  }
  return hits;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: peer_colour_scan PICTURE.bmp [RUNS]\n");
    return 2;
  }
  int runs = argc > 2 ? atoi(argv[2]) : 5;
  size_t size = 0;
  unsigned char* file = peer_read_file(argv[1], &size);
  if (!file || size < 54 || file[0] != 'B' || file[1] != 'M' || file[28] != 24) {
    fprintf(stderr, "%s: not a 24-bit BMP\n", argv[1]);
    return 1;
  }
  uint32_t offset = le32(file + 10);
  int32_t width = (int32_t)le32(file + 18);
  int32_t height = (int32_t)le32(file + 22);
  size_t rows = (size_t)(height < 0 ? -height : height);
  size_t stride = ((size_t)width * 3 + 3) & ~(size_t)3;
  if (offset + stride * rows > size) {
    fprintf(stderr, "%s: truncated\n", argv[1]);
    return 1;
  }
  uint32_t* pixels = malloc((size_t)width * rows * sizeof *pixels);
  if (!pixels) return 1;
  for (size_t y = 0; y < rows; ++y) {
    const unsigned char* row = file + offset + stride * y;
    for (int32_t x = 0; x < width; ++x) {
      const unsigned char* p = row + 3 * (size_t)x;
      pixels[y * (size_t)width + (size_t)x] = (uint32_t)p[2] | (uint32_t)p[1] << 8 | (uint32_t)p[0] << 16;
    }
  }
  free(file);
  double best = -1;
  long hits = 0;
  for (int i = 0; i < runs; ++i) {
    double start = peer_now();
    hits = scan(pixels, (size_t)width * rows);
    double took = peer_now() - start;
    if (best < 0 || took < best) best = took;
  }
  printf("%.2f %ld\n", best * 1e3, hits);
  free(pixels);
  return 0;
}
