#pragma once
// Progress and cancellation callbacks shared by the engine and the user interface.
// A cancel function returns true to ask the caller to stop. Its Progress is a
// position from 0 to 100, or PollOnlyProgress.

#include <cstdint>
#include <functional>
#include <string>

namespace zova {

// The Progress of a check-cancel call that has no position to report: the
// receiver only answers whether to stop, and shows nothing of the call.
inline constexpr int32_t PollOnlyProgress = -999;

using TCheckCancelFunc = std::function<bool(int32_t Progress, const std::string& Status)>;
using TChildCheckCancelFunc =
    std::function<bool(int32_t ThreadIndex, int32_t Progress, const std::string& Status)>;
using TProgressCheckCancelFunc = std::function<bool(int32_t Progress)>;
using TCheckAbortFunc = std::function<bool()>;
using TRunStatusProc = std::function<void(const std::string& aStatus, const std::string& aInfo)>;
using TProgressProc = std::function<void(int32_t aProgress, const std::string& aStatus)>;
using TUpdateProgressProc = std::function<void(int32_t aProgress)>;
using TSendMessageProc = std::function<void(const std::string& aMsg)>;
using TNewLineProc = std::function<void(const std::string& NewLine)>;
using TBeginRefreshCallback = std::function<void()>;
using TEndRefreshCallback = std::function<void()>;
using TProgressCallback = std::function<void(int32_t AProgress)>;
using TNotifyEvent = std::function<void(void* Sender)>;

}  // namespace zova
