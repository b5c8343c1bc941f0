// A form class over the compiled description tests/data/Probe.form. Built as it
// is, it compiles; each PROBE_ macro plants one fault the build must refuse.
#include "data/ProbeForm.h"

class TFrmProbe : public TFrmProbeBase<TFrmProbe> {
 public:
  TFrmProbe() { LoadDescription(); }

#ifndef PROBE_WITHOUT_HANDLER
  void BtnClick(platform::TComponent*) { ++clicks; }
#endif
#ifdef PROBE_WRONG_SHAPE
  void FormCloseQuery(platform::TComponent*) {}
#else
  void FormCloseQuery(platform::TComponent*, bool& canClose) { canClose = clicks > 0; }
#endif

  void Press() {
    Btn->Click();
#ifdef PROBE_MEMBER_NOT_IN_FORM
    Pnl->SetCaption("absent");
#endif
  }

  int clicks = 0;
};

TFrmProbe* NewProbe() { return new TFrmProbe; }
