#pragma once
// The e-mail page (dialog 233): the SMTP server and port, the sender's account, three
// receivers, subject, SSL, anonymous sending, attachments, the send interval and, where
// the device offers it, the periodic health mail; "Test" makes the device send a test mail.
#include <QTimer>
#include <span>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/EmailPageModel.h"

namespace tavix::paramdesk {

class CEmailPage final : public CParamPage {
 public:
  static constexpr int kDialogId = 233;
  enum Id : int {
    kServer = 6201, kServer2 = 6202, kPort = 6203, kPort2 = 6204, kUser = 6205, kPassword = 6206, kSender = 6207,
    kSubject = 6208, kReceiver1 = 6209, kReceiver3 = 6210, kReceiver2 = 6211, kEnable = 464, kSsl = 465,
    kAnonymous = 472, kAttachment = 466, kInterval = 435, kHealthEnable = 467, kHealthInterval = 436,
    kHealthEnableLabel = 1101, kHealthIntervalLabel = 534, kTest = 681, kSave = 270, kRefresh = 678,
    kServerLabel = 2001, kPortLabel = 2002, kSenderLabel = 2003, kUserLabel = 2004, kPasswordLabel = 2005,
    kReceiver1Label = 2006, kReceiver2Label = 2007, kReceiver3Label = 2008, kSubjectLabel = 2009,
    kIntervalLabel = 2010, kIntervalUnit = 2011, kHealthUnit = 2012, kPortHint = 2013,
  };

  CEmailPage(QWidget* parent, PageContext context);

  void OnSave();
  void OnRefresh();
  void OnTest();
  // The health interval's delayed clamp: whether it waits, and its expiry as the timer
  // would bring it.
  bool HealthTimerActive() const { return healthTimer_.isActive(); }
  int HealthTimerInterval() const { return healthTimer_.interval(); }
  void FireHealthTimer();

  const mailpage::MailPageRecord& Record() const { return record_; }
  bool Loaded() const { return loaded_; }
  bool HealthOffered() const { return healthOffered_; }

 protected:
  void Load() override;

 private:
  void OnCommand(int id, int code) override;
  void ReadSettings();
  void RunReads(int kind);
  void Fill(bool enable);
  bool Collect();
  void ApplyAnonymous();
  void Rewrite(int id, const std::string& text);
  template <class R>
  static std::span<uint8_t> BytesOf(R& r) {
    return {reinterpret_cast<uint8_t*>(&r), sizeof r};
  }

  mailpage::MailPageRecord record_{};
  mailpage::net::HealthMailRecord health_{};
  QTimer healthTimer_;
  bool loaded_ = false;
  bool healthRead_ = false;
  bool settingsRead_ = false;
  bool healthOffered_ = false;
  bool anonymousShown_ = false;
  bool rewriting_ = false;
};

}  // namespace tavix::paramdesk
