#pragma once
// How a TFileMan reports to its owner. Each callback is called only when it is assigned. The
// Cancel flag is the running operation's own: a handler sets it to stop the operation.
#include <QString>
#include <cstdint>
#include <functional>

class TFileMan;

using TOperationStartEvent = std::function<void(TFileMan* sender, const QString& caption)>;
using TFileProgressEvent =
    std::function<void(TFileMan* sender, const QString& text, uint64_t done, uint64_t total, bool& cancel)>;
using TTotalProgressEvent = std::function<void(TFileMan* sender, bool& cancel, uint64_t done, uint64_t total)>;
using TFileManNotifyEvent = std::function<void(TFileMan* sender)>;
using TDirChangedEvent = std::function<void(TFileMan* sender, const QString& path)>;
