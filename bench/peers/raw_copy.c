/* peer_raw_copy IN OUT [RUNS]: reads IN into fresh memory with read() and
 * writes it to OUT with write(), RUNS times (default 5), and prints the best
 * time of one read and write in milliseconds: the floor of reading a
 * document and writing it again. */
#include <stdio.h>
#include <stdlib.h>

#include "raw_io.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: peer_raw_copy IN OUT [RUNS]\n");
    return 2;
  }
  int runs = argc > 3 ? atoi(argv[3]) : 5;
  double best = -1;
  for (int i = 0; i < runs; ++i) {
    double start = peer_now();
    size_t size = 0;
    unsigned char* data = peer_read_file(argv[1], &size);
    if (!data) {
      perror(argv[1]);
      return 1;
    }
    if (peer_write_file(argv[2], data, size) != 0) {
      perror(argv[2]);
      return 1;
    }
    double took = peer_now() - start;
    free(data);
    if (best < 0 || took < best) best = took;
  }
  printf("%.1f\n", best * 1e3);
  return 0;
}
