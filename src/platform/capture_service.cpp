// The capture service; see capture_service.h.
#include "platform/capture_service.h"

#include "platform/pc.h"

namespace platform {
namespace {

thread_local CaptureListener* boundListener = nullptr;

}  // namespace

CaptureBinding::CaptureBinding(CaptureListener& listener) : previous_(boundListener) {
  boundListener = &listener;
}

CaptureBinding::~CaptureBinding() {
  boundListener = previous_;
}

bool CaptureServicePresent() {
  return boundListener != nullptr;
}

void CaptureNote(std::string_view key, std::string_view value) {
  if (boundListener != nullptr) boundListener->Note(key, value);
}

void CaptureScreen(int32_t column, int32_t row) {
  if (boundListener != nullptr) boundListener->Screen(column, row);
}

bool CaptureNextInput(std::string& dosName) {
  return boundListener != nullptr && boundListener->NextInput(dosName);
}

void CaptureDone(std::string_view status) {
  if (boundListener != nullptr) boundListener->Done(status);
}

}  // namespace platform
