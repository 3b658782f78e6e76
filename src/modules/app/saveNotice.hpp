#pragma once
// A small line at the foot of the screen for a grown-up while progress cannot be saved.
#include <string>

namespace tf {

// Shows the notice with the reason (why), or takes it away when why is empty.
void showSaveNotice(const std::string& why);
bool saveNoticeShown();

}  // namespace tf
