-- E-mail accounts.
-- Generated layout: column order is part of the file format (packages copy
-- columns by position). Text widths are enforced: an over-long text is refused.

CREATE TABLE "EMailCfg" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "AccountName" TEXT CHECK(length("AccountName") <= 25),
  "POPServerName" TEXT CHECK(length("POPServerName") <= 50),
  "POPServerUser" TEXT CHECK(length("POPServerUser") <= 25),
  "POPServerPassword" TEXT CHECK(length("POPServerPassword") <= 15),
  "POPServerPort" INTEGER,
  "SMTPServerName" TEXT CHECK(length("SMTPServerName") <= 50),
  "SMTPServerUser" TEXT CHECK(length("SMTPServerUser") <= 25),
  "SMTPServerPassword" TEXT CHECK(length("SMTPServerPassword") <= 15),
  "SMTPUserEMail" TEXT CHECK(length("SMTPUserEMail") <= 25),
  "SMTPPort" INTEGER,
  "SMTPAuth" INTEGER,
  "LastUpdated" DATETIME
);
