#include "guestdomain/forms/network_cache_check.h"

#include "guestdomain/common/network_cache.h"
#include "guestdomain/forms/rtf_placeholders.h"
#include "uiframework/forms/shell/frame_dialogs.h"
#include "uiframework/forms/shell/rich_message_box.h"

bool CheckSMB2CacheParameters(const std::string& DatabaseFolder, const std::string& MountTable) {
  os::MountEntry mount;
  if (!FindCachingNetworkMount(DatabaseFolder, MountTable, mount)) return true;
  const std::string rtf =
      FilledRtfResource("rtf_NetworkCacheWarning", {{"%%path%%", RtfEscape(DatabaseFolder)},
                                                    {"%%type%%", RtfEscape(mount.type)},
                                                    {"%%mount%%", RtfEscape(mount.mountPoint)}});
  Owned<TRichMessageBoxFrame> frame(
      new TRichMessageBoxFrame(nullptr, rtf, RichFlags({rmbfAllowSelect, rmbfAdjustHeight})));
  return MessageDlgWithFrame(frame.get(), mtWarning, MsgDlgButtons({mbOK, mbCancel}), mbCancel,
                             "Внимание!", false) == mrOk;
}
