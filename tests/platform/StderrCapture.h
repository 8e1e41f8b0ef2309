/*
 * Points descriptor 2 at a temporary file, so writes that bypass stdio are caught too. Finish puts
 * the saved descriptor back and returns the text; the destructor does the same when nobody called
 * it.
 */
#pragma once
// Collects what is written to file descriptor 2 while it lives.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

class StderrCapture {
public:
    StderrCapture() {
        // Text buffered earlier must reach the old descriptor, not the capture.
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = ::dup(2);
        ::dup2(::fileno(file_), 2);
    }
    ~StderrCapture() {
        if (file_ != nullptr) Finish();
    }
    std::string Finish() {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        std::string text;
        std::rewind(file_);
        char buffer[256];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
        std::fclose(file_);
        // Null tells the destructor that descriptor 2 is already restored.
        file_ = nullptr;
        return text;
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};
