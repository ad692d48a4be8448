// The terminal's key and mouse decoding on any byte stream: every answer consumes what it
// says and no more than it was given, a pause never leaves bytes waiting, and a stream
// that arrives one byte at a time decodes to the same keys and mouse reports as the whole
// stream at once. The mouse state that the reports build stays on the 80x25 screen.
#include <vector>

#include "fuzz_support.h"
#include "platform/host/key_decode.h"

namespace {

struct Event {
  DecodeResult result;
  DecodedInput input;
  size_t used;
  bool operator==(const Event& other) const {
    if (result != other.result || used != other.used) return false;
    if (result != DecodeResult::Done) return true;
    const DecodedInput& a = input;
    const DecodedInput& b = other.input;
    if (a.isMouse != b.isMouse) return false;
    if (!a.isMouse) return a.ch == b.ch && a.scan == b.scan;
    return a.mouse.action == b.mouse.action && a.mouse.button == b.mouse.button &&
           a.mouse.column == b.mouse.column && a.mouse.row == b.mouse.row;
  }
};

Event Decode(const uint8_t* bytes, size_t length, bool afterPause) {
  Event event = {};
  event.used = 0;
  event.result = afterPause ? DecodeInputAfterPause(bytes, length, &event.input, &event.used)
                            : DecodeInput(bytes, length, &event.input, &event.used);
  if (event.result != DecodeResult::NeedMore)
    Require(event.used >= 1 && event.used <= length, "an answer consumes 1 to length bytes");
  if (afterPause && length > 0)
    Require(event.result != DecodeResult::NeedMore, "after a pause nothing waits");
  return event;
}

// Decodes bytes[0..size) as they come, given more bytes whenever the decoder asks for them
// (step at a time), and with a pause once the stream ends.
std::vector<Event> Stream(const uint8_t* data, size_t size, size_t step) {
  std::vector<Event> events;
  size_t start = 0, available = step < size ? step : size;
  while (start < size) {
    bool ended = available == size;
    Event event = Decode(data + start, available - start, ended);
    if (event.result == DecodeResult::NeedMore) {
      available = available + step < size ? available + step : size;
      continue;
    }
    events.push_back(event);
    start += event.used;
    if (available < start) available = start;
    if (available == start && available < size) available = available + step < size ? available + step : size;
  }
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Event empty = Decode(data, 0, false);
  Require(empty.result == DecodeResult::NeedMore, "no bytes need more");

  const std::vector<Event> whole = Stream(data, size, size);
  Require(Stream(data, size, 1) == whole, "one byte at a time decodes as all at once");
  Require(Stream(data, size, 3) == whole, "three bytes at a time decodes as all at once");

  MouseDriverState driver = {{0, 0, 0}, {}};
  unsigned pressReports = 0;
  for (const Event& event : whole) {
    if (event.result != DecodeResult::Done || !event.input.isMouse) continue;
    TakeMouseReport(&driver, event.input.mouse);
    if (event.input.mouse.action == MouseAction::Press) ++pressReports;
    const MouseState& state = driver.state;
    Require(state.x < 640 && state.y < 200 && state.x % 8 == 0 && state.y % 8 == 0,
            "the pointer stays on a cell of the screen");
    Require((state.buttons & ~7u) == 0, "only the three buttons are reported");
    unsigned counted = 0;
    for (const MousePresses& presses : driver.presses) {
      counted += presses.count;
      Require(presses.count == 0 || (presses.x < 640 && presses.y < 200),
              "a press lies on the screen");
    }
    Require(counted == pressReports, "every press report is counted once");
  }
  return 0;
}
