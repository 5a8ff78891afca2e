// Runs a program once and prints what it cost, for scripts/bench-job.sh:
//   runstat PROGRAM [ARGS...]   prints   WALL_S CPU_S PEAK_KIB MINOR_FAULTS
// The figures of /usr/bin/time -f "%e %U+%S %M %R", in microseconds rather than hundredths
// of a second: a floor on a small drawing is done in a few milliseconds. The program's
// standard output is dropped. It is forked, not spawned: a child that shares this process's
// memory until its exec (vfork, posix_spawn) would report this process's resident peak as
// its own.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: runstat PROGRAM [ARGS...]\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    return 1;
  }
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    execvp(argv[1], argv + 1);
    std::perror(argv[1]);
    _exit(127);
  }
  int status = 0;
  rusage use{};
  if (wait4(pid, &status, 0, &use) != pid) {
    std::perror("wait4");
    return 1;
  }
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "runstat: %s failed\n", argv[1]);
    return 1;
  }
  std::printf("%.6f %.6f %ld %ld\n", wall.count(), Seconds(use.ru_utime) + Seconds(use.ru_stime),
              use.ru_maxrss, use.ru_minflt);
  return 0;
}
