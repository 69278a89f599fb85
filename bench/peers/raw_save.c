/* peer_raw_save IN OUT [RUNS]: reads IN once, then saves its bytes as OUT
 * the way a careful program saves a document: into a new file beside OUT
 * with write(), synced to the disk, renamed over OUT, the folder synced.
 * RUNS times (default 5); prints two best times in milliseconds: the save
 * alone, and the save of a copy first made in fresh memory (what a program
 * that builds the bytes must at least add: the pages of a new buffer, in
 * huge pages where the system offers them, as the program asks too). */
#define _DEFAULT_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <libgen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "raw_io.h"

static int save(const char* path, const unsigned char* data, size_t size) {
  char temporary[4096];
  snprintf(temporary, sizeof temporary, "%s.peer-save.tmp", path);
  int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return errno;
  size_t done = 0;
  while (done < size) {
    ssize_t put = write(fd, data + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      int error = put < 0 ? errno : ENOSPC;
      close(fd);
      unlink(temporary);
      return error;
    }
    done += (size_t)put;
  }
  if (fsync(fd) != 0 || close(fd) != 0 || rename(temporary, path) != 0) return errno;
  char folder[4096];
  snprintf(folder, sizeof folder, "%s", path);
  int dir = open(dirname(folder), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return 0;
}

int main(int argc, char** argv) {
  size_t size = 0;
  int runs = 0;
  unsigned char* data = peer_read_in_out_runs(argc, argv, "peer_raw_save", &size, &runs);
  if (!data) return argc < 3 ? 2 : 1;
  double bestSave = -1, bestFresh = -1;
  for (int i = 0; i < runs; ++i) {
    double start = peer_now();
    int error = save(argv[2], data, size);
    double took = peer_now() - start;
    if (error != 0) {
      fprintf(stderr, "%s: %s\n", argv[2], strerror(error));
      return 1;
    }
    if (bestSave < 0 || took < bestSave) bestSave = took;

    start = peer_now();
    size_t huge = (size_t)2 << 20;
    size_t rounded = (size + huge - 1) / huge * huge;
    unsigned char* fresh = aligned_alloc(huge, rounded ? rounded : huge);
    if (!fresh) return 1;
#ifdef MADV_HUGEPAGE
    madvise(fresh, rounded, MADV_HUGEPAGE);
#endif
    memcpy(fresh, data, size);
    error = save(argv[2], fresh, size);
    took = peer_now() - start;
    free(fresh);
    if (error != 0) {
      fprintf(stderr, "%s: %s\n", argv[2], strerror(error));
      return 1;
    }
    if (bestFresh < 0 || took < bestFresh) bestFresh = took;
  }
  printf("%.0f %.0f\n", bestSave * 1e3, bestFresh * 1e3);
  free(data);
  return 0;
}
