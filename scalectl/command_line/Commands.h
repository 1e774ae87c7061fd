// The commands of scalectl. Each checks everything the technician gave before it talks to the
// scale, writes its result to the standard output and throws EScaleCtl on failure.
#pragma once
#include "CommandLine.h"

void RunWeight(const TCommand& command);
void RunKeysGet(const TCommand& command);
void RunKeysSet(const TCommand& command);
void RunLabelGet(const TCommand& command);
void RunLabelSet(const TCommand& command);
void RunGoodsReceive(const TCommand& command);
void RunGoodsSend(const TCommand& command);
void RunPorts(const TCommand& command);
void RunScan(const TCommand& command);
// goods send, goods receive, keys set, label set on several scales (--to, --shop); answers the
// exit code: 0 when every scale is done, 12 when any failed.
int RunShop(const TCommand& command);

// One operation's default wait: the component gives up on a silent scale after 800 ms.
constexpr unsigned SingleTimeoutMs = 10000;
