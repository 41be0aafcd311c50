#pragma once
// The host side of the message driver, one per DSP: requests to the DSP one at a time
// (six words and a payload through the host-to-DSP area, acknowledged by the DSP's event),
// and the sync thread that takes the DSP's messages and hands them to handlers registered
// per service code. A lost DSP is reported to the handlers as a FAIL message.
#include <cstdint>

namespace tavix::qbx {

constexpr uint32_t Fourcc(const char (&s)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 8 | static_cast<uint32_t>(static_cast<uint8_t>(s[3]));
}

constexpr uint32_t kReplyHigh = 0xAAAA0000u;
constexpr uint32_t kCodeRpca = Fourcc("RPCA");
constexpr uint32_t kCodeStup = Fourcc("STUP");
constexpr uint32_t kCodeAliv = Fourcc("ALIV");
constexpr uint32_t kCodeFail = Fourcc("FAIL");
constexpr int kMaxDsps = 16;

// words[0] is the message's word 1 (the code), words[1..4] its words 2 to 5. The payload
// (null when none) holds payloadBytes bytes; a handler may write its reply into it.
using RpcHandler = void (*)(void* user, uint32_t* words, uint8_t* payload, uint32_t payloadBytes);

// The layer's waits for a DSP (its sync, its answers, its start), scaled by the percentage
// tests set (100 by default).
uint32_t ScaledWaitMs(uint32_t ms);
uint32_t SetWaitPercent(uint32_t percent);

int rpc_setup(int dsp);
int rpc_start(int dsp);
int rpc_stop(int dsp);
void rpc_teardown(int dsp);
// message[0..3]: service, operation, argument, value. 0 or an error (1 time-out, 2, 3 not
// running, 6 payload over the area, or the manager's send result).
int rpc_call(int dsp, const uint32_t message[4], void* payload, uint32_t length, bool noWait);
int rpc_register_dispatcher2(int dsp, uint32_t code, RpcHandler handler, void* user);
// Removes every handler entry with this user value (a service going away).
void rpc_unregister_user(int dsp, void* user);
int rpc_message_send(uintptr_t channel, const uint32_t message[6]);
// Hands a FAIL message to the handlers of `dsp` (the DSP is lost).
void rpc_post_fail(int dsp);
// The payload area size (0 before the sync).
uint32_t rpc_area_size(int dsp);

// Hands one DSP message to the handlers as the sync thread does (tests, fuzzing): word 0
// and the payload as they would arrive; the payload is read from `area` (area size bytes).
void rpc_dispatch_for_test(int dsp, const uint32_t message[6], uint8_t* area, uint32_t areaSize);

}  // namespace tavix::qbx
