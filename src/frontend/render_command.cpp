// The render command; see render_command.h.
#include "frontend/render_command.h"

#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "frontend/cp437.h"
#include "frontend/exit_codes.h"
#include "frontend/machine_run.h"
#include "frontend/piece_capture.h"
#include "platform/dos/dos.h"
#include "platform/host.h"
#include "platform/machine.h"

namespace frontend {
namespace {

namespace fs = std::filesystem;

std::optional<int> ParseCount(const std::string& text, int low, int high) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

// The render program's clock: virtual, moved on by every wait. A wait for
// a key ends the run, since no one types.
class RenderHost final : public platform::Host {
 public:
  int64_t NowMicros() override { return now_; }
  void WaitUntil(int64_t micros) override { now_ = std::max(now_, micros); }
  void WaitForInput() override {
    throw platform::HostStop{125, "the render program waited for a key"};
  }

 private:
  int64_t now_ = 0;
};

void AppendJsonString(std::string_view text, bool cp437, std::string& out) {
  out += '"';
  for (char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (cp437 && byte >= 0x80) {
      AppendUtf8(Cp437ToUnicode(byte), out);
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

bool IsNumberNote(std::string_view key) {
  return key != "title" && key != "author" && key != "group" && key != "date" && key != "font";
}

// One line of metadata for a piece.
std::string PieceJson(const PieceResult& piece) {
  std::string line = "{\"path\":";
  AppendJsonString(piece.path, false, line);
  std::string format, unit = "cells", columns = "0", rows = "0", sauce;
  for (const auto& [key, value] : piece.notes) {
    if (key == "format") format = value;
    if (key == "unit") unit = value;
    if (key == "columns") columns = value;
    if (key == "rows") rows = value;
    if (key.starts_with("sauce.")) {
      const std::string_view field = std::string_view(key).substr(6);
      sauce += sauce.empty() ? "" : ",";
      AppendJsonString(field, false, sauce);
      sauce += ':';
      if (IsNumberNote(field)) {
        sauce += value;
      } else {
        AppendJsonString(value, true, sauce);
      }
    }
  }
  line += ",\"format\":";
  AppendJsonString(format, false, line);
  line += ",\"unit\":";
  AppendJsonString(unit, false, line);
  line += ",\"width\":" + columns + ",\"height\":" + rows + ",\"rows\":" + rows;
  line += ",\"pixels\":{\"width\":" + std::to_string(piece.pixelWidth) +
          ",\"height\":" + std::to_string(piece.pixelHeight) + "}";
  line += ",\"sauce\":" + (sauce.empty() ? std::string("null") : "{" + sauce + "}");
  line += ",\"outputs\":[";
  for (std::size_t i = 0; i < piece.outputs.size(); ++i) {
    if (i > 0) line += ',';
    AppendJsonString(piece.outputs[i], false, line);
  }
  line += "]";
  if (!piece.error.empty()) {
    line += ",\"error\":";
    AppendJsonString(piece.error, false, line);
  }
  line += "}";
  return line;
}

std::string OneLine(std::string text) {
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n'; }, ' ');
  return text;
}

// Renders the inputs `list` names, in as few machines as it can: one
// machine takes input after input (so each directory is listed once), and
// only a run that ends early leaves the rest to a fresh machine. A line per
// piece to `out` ("P", ok or failed, the path, the reason, the JSON) and
// one per input done ("I", its index). Each input gets the time limit anew.
void RenderInputs(const RenderOptions& options, const std::vector<RenderInput>& inputs,
                  const std::vector<std::size_t>& list, const RenderProgramFactory& factory,
                  std::FILE* out) {
  // Freed memory stays with the process for the next piece: every PNG's
  // compressor takes a few hundred kilobytes, which given back to the
  // system at each end would be faulted in afresh at the next start.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  CaptureSettings settings;
  settings.outputDirectory = options.outputDirectory;
  settings.thumbnailWidth = options.thumbnailWidth;
  settings.compression = options.compression;
  RenderJob job;
  job.cellDots = options.cellDots;
  job.ice = options.ice;
  const std::function<void()> program = factory(job);

  std::size_t position = 0;
  while (position < list.size()) {
    platform::MachineConfig config;
    config.startDirectory = "/";
    config.xmsKb = 65535;
    platform::Machine machine(config);
    int pieces = 0;
    std::optional<std::size_t> current;
    PieceCapture capture(machine, settings, [&](PieceResult&& piece) {
      ++pieces;
      std::fprintf(out, "P\t%d\t%s\t%s\t%s\n", piece.error.empty() ? 1 : 0,
                   OneLine(piece.path).c_str(), OneLine(piece.error).c_str(),
                   PieceJson(piece).c_str());
    });
    // The end of the input the program was on; `why` when it ended early.
    auto endInput = [&](const std::string& why) {
      if (!current) return;
      capture.Abandon(why);
      if (pieces == 0) {
        PieceResult none;
        const RenderInput& input = inputs[*current];
        none.path = fs::path(input.hostPath).lexically_relative(input.root).generic_string();
        none.error = why.empty() ? "nothing in it to render" : why;
        std::fprintf(out, "P\t0\t%s\t%s\t%s\n", OneLine(none.path).c_str(),
                     OneLine(none.error).c_str(), PieceJson(none).c_str());
      }
      std::fprintf(out, "I\t%zu\n", *current);
      std::fflush(out);
      current.reset();
    };
    capture.SetInputSource([&](std::string& dosName) {
      endInput("");
      while (position < list.size()) {
        const std::size_t index = list[position++];
        alarm(static_cast<unsigned>(options.timeLimitSeconds));
        const fs::path host(inputs[index].hostPath);
        current = index;
        pieces = 0;
        capture.SetInputRoot(inputs[index].root);
        platform::Dos& dos = machine.dos();
        if (dos.EnterHostDirectory(host.parent_path().string()))
          dosName = dos.DosNameInCurrent(host.filename().string());
        if (!dosName.empty()) return true;
        endInput("the file cannot be read");
      }
      return false;
    });
    const platform::CaptureBinding binding(capture);
    RenderHost clock;
    const int code = RunMachine(machine, clock, program);
    endInput("the render stopped (exit code " + std::to_string(code) + ")");
  }
  alarm(0);
}

struct Progress {
  std::FILE* stream;
  bool terminal;
  std::size_t total = 0;
  std::size_t done = 0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

  void Show(const std::string& last) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    const double left = rate > 0 ? static_cast<double>(total - done) / rate : 0;
    if (!terminal) {
      std::fprintf(stream, "%zu/%zu %s\n", done, total, last.c_str());
      return;
    }
    constexpr int kBarWidth = 30;
    const int filled = total > 0 ? static_cast<int>(kBarWidth * done / total) : kBarWidth;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(kBarWidth, '.');
    std::fprintf(stream, "\r[%s] %zu/%zu  %.1f files/s  %d:%02d left ", bar.c_str(), done, total,
                 rate, static_cast<int>(left) / 60, static_cast<int>(left) % 60);
    std::fflush(stream);
  }
};

}  // namespace

ParsedRenderLine ParseRenderCommandLine(const std::vector<std::string>& args) {
  ParsedRenderLine parsed;
  RenderOptions& options = parsed.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    std::string text;
    if (arg == "--help") {
      options.help = true;
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "-o" || arg == "--output") {
      if (!value(options.outputDirectory) || options.outputDirectory.empty())
        parsed.error = arg + " needs a directory";
    } else if (arg == "--thumbnail") {
      const auto width = value(text) ? ParseCount(text, 1, 16384) : std::nullopt;
      if (!width)
        parsed.error = "--thumbnail needs a width of 1 to 16384 pixels";
      else
        options.thumbnailWidth = *width;
    } else if (arg == "--dots") {
      const auto dots = value(text) ? ParseCount(text, 8, 9) : std::nullopt;
      if (!dots)
        parsed.error = "--dots needs 8 or 9";
      else
        options.cellDots = static_cast<uint8_t>(*dots);
    } else if (arg == "--ice") {
      if (!value(text) || (text != "auto" && text != "on" && text != "off"))
        parsed.error = "--ice needs auto, on or off";
      else
        options.ice = text == "auto" ? 0 : text == "on" ? 1 : 2;
    } else if (arg == "--jobs") {
      const auto jobs = value(text) ? ParseCount(text, 1, 1024) : std::nullopt;
      if (!jobs)
        parsed.error = "--jobs needs a count of 1 to 1024";
      else
        options.jobs = *jobs;
    } else if (arg == "--time-limit") {
      const auto seconds = value(text) ? ParseCount(text, 1, 86400) : std::nullopt;
      if (!seconds)
        parsed.error = "--time-limit needs 1 to 86400 seconds";
      else
        options.timeLimitSeconds = *seconds;
    } else if (arg == "--png-level") {
      const auto level = value(text) ? ParseCount(text, 1, 9) : std::nullopt;
      if (!level)
        parsed.error = "--png-level needs 1 (fastest) to 9 (smallest)";
      else
        options.compression = *level;
    } else if (arg == "--shard") {
      const std::size_t slash = value(text) ? text.find('/') : std::string::npos;
      const auto k =
          slash != std::string::npos ? ParseCount(text.substr(0, slash), 1, 1 << 20) : std::nullopt;
      const auto n = slash != std::string::npos ? ParseCount(text.substr(slash + 1), 1, 1 << 20)
                                                : std::nullopt;
      if (!k || !n || *k > *n) {
        parsed.error = "--shard needs K/N with 1 <= K <= N";
      } else {
        options.shard = *k;
        options.shards = *n;
      }
    } else if (arg.starts_with("-") && arg != "-") {
      parsed.error = "unknown render option " + arg;
    } else {
      options.paths.push_back(arg);
    }
    if (!parsed.error.empty()) return parsed;
  }
  if (!options.help && options.paths.empty()) parsed.error = "render needs at least one PATH";
  return parsed;
}

std::string RenderHelpText() {
  return "Usage: zirconia render [options] PATH...\n\n"
         "Renders every piece under the PATHs (files, directories walked, archives\n"
         "read as directories) as a PNG of the whole piece, drawn as the viewer draws it.\n\n" +
         RenderOptionsHelp();
}

std::vector<RenderInput> ListRenderInputs(const std::vector<std::string>& paths, int shard,
                                          int shards, std::vector<std::string>& problems,
                                          const std::string& skipDirectory) {
  std::vector<RenderInput> all;
  std::error_code skipError;
  const fs::path skip =
      skipDirectory.empty() ? fs::path() : fs::weakly_canonical(skipDirectory, skipError);
  for (const std::string& given : paths) {
    std::error_code error;
    const fs::path path = fs::absolute(given, error).lexically_normal();
    if (fs::is_directory(path, error)) {
      std::vector<RenderInput> found;
      fs::recursive_directory_iterator walk(path, fs::directory_options::skip_permission_denied,
                                            error);
      for (auto end = fs::recursive_directory_iterator(); !error && walk != end;
           walk.increment(error)) {
        if (!skip.empty() && walk->is_directory(error) &&
            fs::weakly_canonical(walk->path(), error) == skip) {
          walk.disable_recursion_pending();  // the pictures of an earlier run are no input
          continue;
        }
        if (walk->is_regular_file(error)) found.push_back({walk->path().string(), path.string()});
      }
      std::sort(found.begin(), found.end(),
                [](const RenderInput& a, const RenderInput& b) { return a.hostPath < b.hostPath; });
      all.insert(all.end(), found.begin(), found.end());
    } else if (fs::is_regular_file(path, error)) {
      all.push_back({path.string(), path.parent_path().string()});
    } else {
      problems.push_back(given + ": no such file or directory");
    }
  }
  std::vector<RenderInput> slice;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (static_cast<int>(i % static_cast<std::size_t>(shards)) == shard - 1)
      slice.push_back(all[i]);
  return slice;
}

int RunRenderCommand(const RenderOptions& options, const RenderProgramFactory& factory) {
  std::vector<std::string> problems;
  const std::vector<RenderInput> inputs = ListRenderInputs(
      options.paths, options.shard, options.shards, problems, options.outputDirectory);
  for (const std::string& problem : problems)
    std::fprintf(stderr, "zirconia: %s\n", problem.c_str());
  std::error_code error;
  fs::create_directories(options.outputDirectory, error);
  if (!fs::is_directory(options.outputDirectory, error)) {
    std::fprintf(stderr, "zirconia: cannot make the output directory %s\n",
                 options.outputDirectory.c_str());
    return kExitUsage;
  }

  const int cores = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  const int jobs =
      std::max(1, std::min<int>(options.jobs > 0 ? options.jobs : cores,
                                static_cast<int>(std::max<std::size_t>(inputs.size(), 1))));
  std::fflush(stdout);
  std::fflush(stderr);

  // Workers: processes, since the program's modules keep their state per
  // process. Each takes every jobs-th input and reports on its own pipe.
  // One that dies (a crash in a library, the time limit) loses only the
  // input it was on: a fresh worker takes the rest of its list.
  struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::string pending;
    std::set<std::size_t> unfinished;
  };
  std::vector<Worker> workers;
  auto spawn = [&](std::set<std::size_t> list) -> bool {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
      close(pipeEnds[0]);
      close(pipeEnds[1]);
      return false;
    }
    if (pid == 0) {
      close(pipeEnds[0]);
      for (const Worker& other : workers)
        if (other.fd >= 0) close(other.fd);
      std::FILE* out = fdopen(pipeEnds[1], "w");
      RenderInputs(options, inputs, std::vector<std::size_t>(list.begin(), list.end()), factory,
                   out);
      std::fclose(out);
      _exit(0);
    }
    close(pipeEnds[1]);
    Worker worker;
    worker.pid = pid;
    worker.fd = pipeEnds[0];
    worker.unfinished = std::move(list);
    workers.push_back(std::move(worker));
    return true;
  };
  for (int w = 0; w < jobs; ++w) {
    std::set<std::size_t> list;
    for (std::size_t i = static_cast<std::size_t>(w); i < inputs.size();
         i += static_cast<std::size_t>(jobs))
      list.insert(i);
    if (!spawn(std::move(list))) {
      std::fprintf(stderr, "zirconia: cannot start a worker: %s\n", std::strerror(errno));
      return 1;
    }
  }

  Progress progress{options.json ? stderr : stdout, false};
  progress.terminal = isatty(fileno(progress.stream)) != 0;
  progress.total = inputs.size();
  std::vector<std::string> failures;
  std::size_t rendered = 0;
  auto nameOf = [&](std::size_t index) {
    return fs::path(inputs[index].hostPath).lexically_relative(inputs[index].root).string();
  };
  auto handleLine = [&](Worker& worker, const std::string& line) {
    if (line.starts_with("I\t")) {
      const std::size_t index = std::stoul(line.substr(2));
      worker.unfinished.erase(index);
      ++progress.done;
      progress.Show(nameOf(index));
      return;
    }
    if (!line.starts_with("P\t")) return;
    std::vector<std::string> fields;
    std::size_t start = 2;
    for (int f = 0; f < 3; ++f) {
      const std::size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab - start));
      start = tab == std::string::npos ? line.size() : tab + 1;
    }
    if (fields[0] == "1") {
      ++rendered;
    } else {
      failures.push_back(fields[1] + ": " + fields[2]);
    }
    if (options.json) {
      std::fputs(line.substr(start).c_str(), stdout);
      std::fputc('\n', stdout);
    }
  };
  // The end of a worker's pipe: what it left undone goes on elsewhere.
  auto finishWorker = [&](std::size_t w) {
    int status = 0;
    waitpid(workers[w].pid, &status, 0);
    std::set<std::size_t> rest = std::move(workers[w].unfinished);
    if (rest.empty()) return;
    const std::size_t lost = *rest.begin();
    rest.erase(rest.begin());
    std::string why = "the renderer stopped";
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
      why = "rendering took more than " + std::to_string(options.timeLimitSeconds) + " s";
    else if (WIFSIGNALED(status))
      why += " (signal " + std::to_string(WTERMSIG(status)) + ")";
    failures.push_back(nameOf(lost) + ": " + why);
    ++progress.done;
    progress.Show(nameOf(lost));
    if (!rest.empty() && !spawn(rest)) {
      for (std::size_t index : rest) failures.push_back(nameOf(index) + ": no worker to render it");
      progress.done += rest.size();
    }
  };

  for (;;) {
    std::vector<pollfd> waits;
    std::vector<std::size_t> owners;
    for (std::size_t w = 0; w < workers.size(); ++w) {
      if (workers[w].fd < 0) continue;
      waits.push_back({workers[w].fd, POLLIN, 0});
      owners.push_back(w);
    }
    if (waits.empty()) break;
    if (poll(waits.data(), waits.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t i = 0; i < waits.size(); ++i) {
      if ((waits[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const std::size_t w = owners[i];
      char buffer[65536];
      const ssize_t got = read(workers[w].fd, buffer, sizeof buffer);
      if (got <= 0) {
        close(workers[w].fd);
        workers[w].fd = -1;
        finishWorker(w);  // may add a worker: `workers` is indexed, never held by reference
        continue;
      }
      workers[w].pending.append(buffer, static_cast<std::size_t>(got));
      for (std::size_t end; (end = workers[w].pending.find('\n')) != std::string::npos;) {
        const std::string line = workers[w].pending.substr(0, end);
        workers[w].pending.erase(0, end + 1);
        handleLine(workers[w], line);
      }
    }
  }
  if (progress.terminal) std::fputc('\n', progress.stream);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - progress.start).count();
  std::fprintf(progress.stream, "rendered %zu pieces from %zu files in %.1f s, %zu failed\n",
               rendered, inputs.size(), seconds, failures.size());
  std::fflush(progress.stream);
  for (const std::string& failure : failures) std::fprintf(stderr, "failed: %s\n", failure.c_str());
  return failures.empty() && problems.empty() ? kExitSuccess : 1;
}

}  // namespace frontend
