/* Implements the raw input and output helpers with POSIX calls: whole-file reads and writes in
   blocks of at most 1 GiB that retry on EINTR, fsync, the IN OUT [RUNS] argument handling, a
   monotonic clock and peak memory. The define comes before every include so the headers declare
   clock_gettime, fsync and ssize_t. */
#define _POSIX_C_SOURCE 200809L
#include "raw_io.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#define BLOCK ((size_t)1 << 30)

unsigned char* peer_read_file(const char* path, size_t* size) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) return NULL;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return NULL;
  }
  size_t n = (size_t)st.st_size;
  /* Asking for one byte when the file is empty keeps NULL meaning failure only. */
  unsigned char* data = malloc(n ? n : 1);
  if (!data) {
    close(fd);
    return NULL;
  }
  size_t done = 0;
  while (done < n) {
    size_t want = n - done < BLOCK ? n - done : BLOCK;
    ssize_t got = read(fd, data + done, want);
    if (got < 0 && errno == EINTR) continue;
    /* A read of 0 before n bytes arrive, as when the file shrank after fstat, fails the whole
       read. */
    if (got <= 0) {
      free(data);
      close(fd);
      return NULL;
    }
    done += (size_t)got;
  }
  close(fd);
  *size = n;
  return data;
}

int peer_write_file(const char* path, const unsigned char* data, size_t size) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return errno;
  size_t done = 0;
  while (done < size) {
    size_t want = size - done < BLOCK ? size - done : BLOCK;
    ssize_t put = write(fd, data + done, want);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      /* A write that accepts no bytes reports ENOSPC. */
      int error = put < 0 ? errno : ENOSPC;
      close(fd);
      return error;
    }
    done += (size_t)put;
  }
  return close(fd) == 0 ? 0 : errno;
}

int peer_sync_file(const char* path) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) return errno;
  int result = fsync(fd) == 0 ? 0 : errno;
  close(fd);
  return result;
}

unsigned char* peer_read_in_out_runs(int argc, char** argv, const char* program, size_t* size,
                                     int* runs) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s IN OUT [RUNS]\n", program);
    return NULL;
  }
  *runs = argc > 3 ? atoi(argv[3]) : 5;
  unsigned char* data = peer_read_file(argv[1], size);
  if (!data) perror(argv[1]);
  return data;
}

double peer_now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

long peer_peak_rss(void) {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  /* ru_maxrss counts kilobytes on Linux, hence the 1024. */
  return usage.ru_maxrss * 1024L;
}
