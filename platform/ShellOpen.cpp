#include "platform/ShellOpen.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/Log.h"

extern char** environ;

namespace tavix::platform {
namespace {

// Starts the program without a shell; a detached thread reaps the child so it never
// lingers as a zombie (waitpid fails harmlessly when SIGCHLD is ignored).
bool SpawnDetached(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> storage;
  storage.reserve(args.size() + 1);
  storage.push_back(program);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(storage.size() + 1);
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    TAVIX_LOG_WARN("cannot start " + program + ": " + std::strerror(rc));
    return false;
  }
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

std::mutex g_launcherMutex;
ProcessLauncher g_launcher;  // guarded by g_launcherMutex; empty means SpawnDetached

}  // namespace

ProcessLauncher SetProcessLauncher(ProcessLauncher launcher) {
  std::lock_guard<std::mutex> lock(g_launcherMutex);
  ProcessLauncher previous = std::move(g_launcher);
  g_launcher = std::move(launcher);
  return previous;
}

bool ShellOpen(const std::string& target) {
  if (target.empty() || target.find('\0') != std::string::npos) return false;
  // A target starting with '-' would be read as an option of the opener.
  std::string argument = target[0] == '-' ? "./" + target : target;
  ProcessLauncher launcher;
  {
    std::lock_guard<std::mutex> lock(g_launcherMutex);
    launcher = g_launcher;
  }
  const std::string program = "xdg-open";
  if (launcher) return launcher(program, {argument});
  return SpawnDetached(program, {argument});
}

}  // namespace tavix::platform
