/*
 * Gives the window registry the factories of the address book and the accounts dialog, and the
 * openers that answer requests for the address book and the e-mail window.
 */
#include "core/WindowRegistry.h"
#include "output/EMail.h"
#include "output/MailAccountsDialog.h"
#include "output/AddressBook.h"

void RegisterMailWindows() {
  using windows::Form;
  using windows::showModeless;
  windows::registerForm<TMailAddr1>(Form::MailAddr1, MailAddr1, [] { return new TMailAddr1(windows::mainForm()); });
  windows::registerForm<TEMailCfg1>(Form::EMailCfg1, EMailCfg1, [] { return new TEMailCfg1(windows::mainForm()); });
  windows::registerOpener<windows::AddressBookRequest>(
      [](const windows::AddressBookRequest&) { return showModeless(MailAddr1); });
  windows::registerOpener<windows::EMailRequest>([](const windows::EMailRequest&) -> QWidget* {
    // One window: a request while it is open only brings it to the front.
    if (AppGlobals.EMailWindowOpen && EMail2) return showModeless(EMail2);
    // Without an open window each request builds a new one, with the main form as parent.
    return showModeless(new TEMail2(windows::mainForm()));
  });
}
