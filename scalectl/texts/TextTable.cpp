/*
 * Holds the user-visible wording as constant data, each row tying one TText key to its English and
 * its Russian text. The numbered marks %1, %2 and so on stand for arguments by position, so a
 * translation may reorder them: "sent %1 to %2 in %3" names %2 first in Russian. A text may also
 * repeat a number or leave one out, so renumbering a row means changing both languages and the
 * arguments passed for it. The rows of counts separate their plural forms with '|', two in English
 * and three in Russian (1 запись, 2 записи, 5 записей); in the help texts the same sign is
 * ordinary text.
 */
#include "TextTable.h"

// Every text the tool shows, in English and in Russian. Setting names, column names, command
// names and options stay as they are in both: they are the tool's language, typed as written.
const TTextRow TextTable[] = {
    {TText::SilenceAddress,
     "no answer from %1: the scale did not answer its address within %2 ms; check the scale's "
     "number (scalectl scan lists the numbers that answer), that the scale is on, and the cable",
     "%1 не отвечают: весы не ответили на свой адрес за %2 мс; проверьте номер весов (scalectl scan "
     "покажет номера, которые отвечают), что весы включены, и кабель"},
    {TText::SilenceCommand,
     "no answer from %1: the scale answered its address but not the command %2 within %3 ms; "
     "the scale may be in a menu or may not know the command: check its mode",
     "%1 не отвечают: весы ответили на свой адрес, но не на команду %2 за %3 мс; возможно, на весах "
     "открыто меню или они не знают этой команды: проверьте режим весов"},
    {TText::SilenceHeader,
     "no answer from %1: the scale took the command but did not answer the goods header (goods "
     "%2, %3) within %4 ms; check that the scale holds goods numbers that high",
     "%1 не отвечают: весы приняли команду, но не ответили на заголовок товара (товар %2, %3) за %4 мс; "
     "проверьте, хранят ли весы товары с такими номерами"},
    {TText::SilenceData,
     "no answer from %1: the scale acknowledged the command but sent none of the %2 bytes of the "
     "record within %3 ms; check the scale's mode and the cable",
     "%1 не отвечают: весы подтвердили команду, но не прислали ни одного из %2 байт записи за %3 мс; "
     "проверьте режим весов и кабель"},
    {TText::SilenceEnd,
     "no answer from %1: the scale did not end the exchange (no 0x10 within %2 ms after the "
     "record); it may not have taken what was sent: check the scale and repeat",
     "%1 не отвечают: весы не завершили обмен (нет 0x10 за %2 мс после записи); возможно, они не "
     "приняли отправленное: проверьте весы и повторите"},
    {TText::WrongAddressAck,
     "%1: the scale answered %2 where it acknowledges its address with 0x77: another device "
     "or a wrong speed on the line (the scale must be set to 9600 baud)",
     "%1: весы ответили %2 там, где подтверждают свой адрес байтом 0x77: на линии другое устройство "
     "или не та скорость (на весах должно быть 9600 бод)"},
    {TText::WrongAck,
     "%1: the scale answered %2 where it acknowledges %3 with 0x01: another device or a wrong speed "
     "on the line (the scale must be set to 9600 baud)",
     "%1: весы ответили %2 там, где подтверждают %3 байтом 0x01: на линии другое устройство или не та "
     "скорость (на весах должно быть 9600 бод)"},
    {TText::WrongEnd,
     "%1: the scale ended the exchange with %2 instead of 0x10: noise, another device or a wrong "
     "speed on the line",
     "%1: весы завершили обмен байтом %2 вместо 0x10: помехи, другое устройство или не та скорость на линии"},
    {TText::CutRecord,
     "%1: the record was cut after %2 of %3 bytes: the scale stopped sending in the middle (a loose "
     "cable or connector, a scale switched off, or noise on the line)",
     "%1: запись оборвалась после %2 из %3 байт: весы перестали передавать на середине (плохой контакт "
     "кабеля или разъёма, весы выключили или помехи на линии)"},
    {TText::ByteAfterEnd,
     "%1: the scale sent %2 after its end byte: a byte was doubled on the way (noise, or another "
     "device answering), so the record may be shifted by one; nothing of it was taken",
     "%1: весы прислали %2 после завершающего байта: байт удвоился по дороге (помехи или ответ другого "
     "устройства), запись могла сдвинуться на байт; ничего из неё не принято"},
    {TText::NoByte,
     "%1: the port announced a byte and gave none: the adapter or its driver misbehaves; try another "
     "port or adapter",
     "%1: порт сообщил о байте, но не отдал его: неисправен адаптер или его драйвер; попробуйте другой "
     "порт или адаптер"},
    {TText::DeviceVanished,
     "%1: %2 vanished during the exchange (%3): the USB-serial adapter was pulled or its "
     "driver failed; plug it in again and check with scalectl ports",
     "%1: %2 пропал во время обмена (%3): USB-адаптер COM-порта вынули или отказал его драйвер; "
     "подключите адаптер снова и проверьте командой scalectl ports"},
    {TText::WriteFailed,
     "%1: writing to %2 failed (%3): the adapter or its driver fails; plug it in again and "
     "check with scalectl ports",
     "%1: запись в %2 не удалась (%3): отказывает адаптер или его драйвер; подключите адаптер снова "
     "и проверьте командой scalectl ports"},
    {TText::NetworkLost,
     "%1: the connection to the server was lost during the exchange (%3): the network serial server stopped or "
     "restarted, or the network failed; check that the server is on and reachable, and run the command again",
     "%1: соединение с сервером потеряно во время обмена (%3): сетевой сервер COM-портов остановился или "
     "перезапустился, или отказала сеть; проверьте, что сервер включён и доступен, и повторите команду"},
    {TText::NoRecord, "%1: the component had no record to send (a fault of the component, not of the line)",
     "%1: у компоненты не было записи для отправки (ошибка компоненты, а не линии)"},
    {TText::PortClosedMeanwhile, "%1: the port was closed while the operation ran",
     "%1: порт закрыли, пока шла операция"},
    {TText::FailedWithoutCause, "no answer from %1: the operation failed", "%1 не отвечают: операция не удалась"},
    {TText::LineErrors, "; the port also reported %1: a wrong speed, a bad cable or interference",
     "; порт также сообщил: %1 — не та скорость, плохой кабель или помехи"},
    {TText::LineFraming, "framing errors", "ошибки кадра"},
    {TText::LineParity, "parity errors", "ошибки чётности"},
    {TText::LineOverrun, "overruns", "переполнения"},
    {TText::LineQueueFull, "a full input queue", "переполнение входной очереди"},
    {TText::FailureTail, " (%1: %2 -1)", " (%1: %2 -1)"},
    {TText::StepCommand, "the command", "команду"},
    {TText::StepHeader, "the goods header", "заголовок товара"},
    {TText::CommandName, "%1 (%2)", "%1 (%2)"},
    {TText::PartMain, "main record", "основная запись"},
    {TText::PartLine, "information line %1", "информационная строка %1"},
    {TText::PartTotal, "total weight", "итоговый вес"},
    {TText::CmdSetLabelFormat, "set label format", "запись формата этикетки"},
    {TText::CmdGetLabelFormat, "get label format", "чтение формата этикетки"},
    {TText::CmdWriteGoods, "write goods", "запись товара"},
    {TText::CmdReadGoods, "read goods", "чтение товара"},
    {TText::CmdSetKeys, "set keys", "запись клавиш"},
    {TText::CmdGetKeys, "get keys", "чтение клавиш"},
    {TText::CmdGetWeight, "get weight", "чтение веса"},
    {TText::CmdSetLabelParams, "set label parameters", "запись параметров этикетки"},
    {TText::CmdGetLabelParams, "get label parameters", "чтение параметров этикетки"},
    {TText::CmdUnknown, "unknown", "неизвестная"},
    {TText::StepNameAddress, "address", "адрес"},
    {TText::StepNameCommand, "command", "команда"},
    {TText::StepNameHeader, "header", "заголовок"},
    {TText::StepNameData, "data", "данные"},
    {TText::StepNameEnd, "end", "конец"},

    {TText::OpenMissing,
     "%1 could not be opened: the system has no such port; scalectl ports lists the ports "
     "this machine has",
     "не удалось открыть %1: в системе нет такого порта; scalectl ports покажет порты этого компьютера"},
    {TText::OpenBusy,
     "%1 could not be opened: another program holds it (a terminal, another scale program, "
     "1C:Enterprise itself); close it and try again",
     "не удалось открыть %1: его занимает другая программа (терминал, другая программа для весов, "
     "сама 1С:Предприятие); закройте её и повторите"},
    {TText::OpenOther, "%1 could not be opened (%2)", "не удалось открыть %1 (%2)"},
    {TText::OpenSettingRefused,
     "%1 opened but did not take a line setting: %2 (%3); the adapter or its driver does not support it: "
     "check that %1 is the scale's serial port, or try another adapter or driver",
     "%1 открылся, но не принял настройку линии: %2 (%3); адаптер или его драйвер её не поддерживает: "
     "проверьте, что %1 — последовательный порт весов, или попробуйте другой адаптер или драйвер"},

    {TText::OpenNetNoConnection,
     "%1 could not be opened: no connection to the server (%2); check the server's address and port, that the "
     "server is on and reachable from this computer, and that this port of it is a telnet(rfc2217) accepter "
     "(ser2net: accepter: telnet(rfc2217),tcp,PORT)",
     "не удалось открыть %1: нет соединения с сервером (%2); проверьте адрес и порт сервера, что сервер включён "
     "и доступен с этого компьютера и что этот его порт — accepter telnet(rfc2217) "
     "(ser2net: accepter: telnet(rfc2217),tcp,PORT)"},
    {TText::OpenNetDropped,
     "%1 could not be opened: the server took the connection and dropped it (%2); a port of it takes one program "
     "at a time: check that no other program (1C, another scalectl) is connected to it, and that the server's "
     "serial device is there and opens (ser2net: connector: serialdev,/dev/ttyUSB0,9600n81,local)",
     "не удалось открыть %1: сервер принял соединение и разорвал его (%2); порт сервера работает с одной "
     "программой за раз: проверьте, что к нему не подключена другая программа (1С, другой scalectl), и что "
     "последовательное устройство сервера на месте и открывается (ser2net: connector: "
     "serialdev,/dev/ttyUSB0,9600n81,local)"},
    {TText::OpenNetNoProtocol,
     "%1 could not be opened: the server took the connection but does not speak RFC 2217 (%2); this port of "
     "it must be a telnet(rfc2217) accepter, not a plain tcp or telnet one (ser2net: accepter: "
     "telnet(rfc2217),tcp,PORT; a Moxa-type server: the port in RFC 2217 mode), and its serial device must "
     "open (ser2net: connector: serialdev,/dev/ttyUSB0,9600n81,local); chardelay: false in the connection "
     "keeps transfers at full speed",
     "не удалось открыть %1: сервер принял соединение, но не говорит по RFC 2217 (%2); этот его порт должен "
     "быть accepter telnet(rfc2217), а не простым tcp или telnet (ser2net: accepter: telnet(rfc2217),tcp,PORT; "
     "сервер типа Moxa: порт в режиме RFC 2217), и его последовательное устройство должно открываться "
     "(ser2net: connector: serialdev,/dev/ttyUSB0,9600n81,local); chardelay: false в соединении сохраняет "
     "полную скорость передачи"},
    {TText::OpenNetSettingRefused,
     "%1 could not be opened: the server did not take a line setting: %2 (%3); check that this port of it is a "
     "telnet(rfc2217) accepter and that its serial device opens and takes 9600 baud with mark and space or even "
     "and odd parity (ser2net: connector: serialdev,/dev/ttyUSB0,9600n81,local)",
     "не удалось открыть %1: сервер не принял настройку линии: %2 (%3); проверьте, что этот его порт — accepter "
     "telnet(rfc2217) и что его последовательное устройство открывается и принимает 9600 бод с чётностью "
     "mark и space или even и odd (ser2net: connector: serialdev,/dev/ttyUSB0,9600n81,local)"},
    {TText::RfcBadAddress, "not an rfc2217://HOST:PORT address", "не адрес rfc2217://ХОСТ:ПОРТ"},
    {TText::RfcServerClosed, "the server closed the connection", "сервер закрыл соединение"},
    {TText::RfcConnectTimeout, "no connection within the time limit", "соединение не установилось за отведённое время"},
    {TText::RfcNegotiationRefused, "the server refused COM-port control or binary mode",
     "сервер отказал в управлении COM-портом или в двоичном режиме"},
    {TText::RfcNegotiationTimeout, "the server did not finish the Telnet negotiation",
     "сервер не завершил согласование Telnet"},
    {TText::RfcAckTimeout, "the server did not confirm a line setting in time",
     "сервер не подтвердил настройку линии вовремя"},
    {TText::RfcAckMismatch, "the server confirmed another line setting than asked",
     "сервер подтвердил не ту настройку линии, что была задана"},

    {TText::LoadNotFound,
     "Bilanco.dll not found beside scalectl.exe or in a folder above it (or set BILANCO_DLL to "
     "its path)",
     "Bilanco.dll не найдена ни рядом с scalectl.exe, ни в папках выше (или укажите её путь в "
     "переменной BILANCO_DLL)"},
    {TText::LoadEnvMissing, "BILANCO_DLL names %1, which does not exist",
     "BILANCO_DLL указывает на %1, а такого файла нет"},
    {TText::LoadNotDll, "%1 is not a Windows DLL (%2): copy Bilanco.dll again",
     "%1 — не библиотека Windows (%2): скопируйте Bilanco.dll заново"},
    {TText::Load64Bit, "%1 is a 64-bit DLL; scalectl and 1C:Enterprise 7.7 need the 32-bit Bilanco.dll",
     "%1 — 64-разрядная библиотека, а scalectl и 1С:Предприятию 7.7 нужна 32-разрядная Bilanco.dll"},
    {TText::LoadOtherMachine, "%1 is not a 32-bit Windows DLL (machine type 0x%2)",
     "%1 — не 32-разрядная библиотека Windows (тип машины 0x%2)"},
    {TText::LoadDependency, "%1 could not be loaded: a DLL it needs is missing (%2)",
     "не удалось загрузить %1: нет нужной ей библиотеки (%2)"},
    {TText::LoadFailed, "%1 could not be loaded (%2)", "не удалось загрузить %1 (%2)"},
    {TText::LoadNoMzHeader, "no MZ header", "нет заголовка MZ"},
    {TText::LoadNoPeHeader, "no PE header", "нет заголовка PE"},
    {TText::SystemError, "error %1", "ошибка %1"},
    {TText::SystemErrorWithText, "error %1: %2", "ошибка %1: %2"},
    {TText::RegisterNoExport, "%1 has no DllRegisterServer: it is not the Bilanco component",
     "в %1 нет DllRegisterServer: это не компонента Bilanco"},
    {TText::RegisterFailed,
     "the component %1 could not be registered: it could not write its registration to the "
     "registry (%2); run scalectl once as an administrator, or register the DLL with regsvr32 "
     "as an administrator",
     "не удалось зарегистрировать компоненту %1: она не смогла записать регистрацию в реестр (%2); "
     "запустите scalectl один раз от имени администратора или зарегистрируйте библиотеку через "
     "regsvr32 от имени администратора"},
    {TText::CreateNotRegistered,
     "the component AddIn.Bilanco is not registered (%1): register Bilanco.dll with "
     "regsvr32, or run scalectl once as an administrator",
     "компонента AddIn.Bilanco не зарегистрирована (%1): зарегистрируйте Bilanco.dll через regsvr32 "
     "или запустите scalectl один раз от имени администратора"},
    {TText::CreateFailed, "the component AddIn.Bilanco could not be created (%1)",
     "не удалось создать компоненту AddIn.Bilanco (%1)"},

    {TText::SendStopped, "the send stopped at entry %1 of %2 of the file (goods %3)",
     "отправка остановилась на записи %1 из %2 в файле (товар %3)"},
    {TText::SendWhole, "%1 reached the scale whole (goods %2)", "до весов целиком дошли: %1 (товары %2)"},
    {TText::SendNoneWhole, "no entry of this send reached the scale whole",
     "ни одна запись этой отправки не дошла до весов целиком"},
    {TText::SendCutUnconfirmed,
     "entry %1 (goods %2) was cut: the scale did not confirm its %3, so the scale may "
     "hold it in part, whole or not at all",
     "запись %1 (товар %2) оборвалась: весы не подтвердили её часть «%3», так что на весах она может "
     "быть частично, целиком или не быть совсем"},
    {TText::SendCutLines, "entry %1 (goods %2) was cut: its %3 reached the scale, its %4 was not confirmed",
     "запись %1 (товар %2) оборвалась: до весов дошли её части «%3», часть «%4» не подтверждена"},
    {TText::SendNotSent, "%1 were not sent (goods %2)", "не отправлены: %1 (товары %2)"},
    {TText::SendMix, "the scale now holds a mix of new and old entries; once the cause is mended, resume with: %1",
     "на весах теперь смесь новых и старых записей; устранив причину, продолжите командой: %1"},
    {TText::SendNothingReached,
     "the scale took nothing of this send and holds what it held; once the cause is mended, resume with: %1",
     "весы ничего не приняли из этой отправки, на них всё как было; устранив причину, продолжите командой: %1"},
    {TText::SendFromMissing, "--from %1: the file has no entry with goods number %1",
     "--from %1: в файле нет записи с номером товара %1"},
    {TText::SendFromOnlyOne, "--from is for goods send", "--from — только для goods send"},
    {TText::ReceiveStopped, "the receive stopped at goods %1 (%2 of %3 had arrived whole); nothing was written",
     "приём остановился на товаре %1 (целиком пришли: %2 из %3); файл не записан"},
    {TText::OutputCannotCreate, "%1 cannot be created (%2); nothing was received",
     "не удаётся создать %1 (%2); ничего не принято"},
    {TText::AndMore, "%1 and %2 more", "%1 и ещё %2"},

    {TText::ScanProgress, "scanning %1: scale %2 (%3 of %4), %5 found",
     "поиск на %1: весы %2 (%3 из %4), найдено: %5"},
    {TText::ScanFound, "scale %1: weight %2", "весы %1: вес %2"},
    {TText::ScanOther, "scale %1: does not work: %2", "весы %1: не работают: %2"},
    {TText::ScanSummary, "%1 of %2 scale numbers answered on %3 (%4..%5, %6 s)",
     "на %3 ответили номера весов: %1 из %2 (%4..%5, %6 с)"},
    {TText::ScanNone,
     "no scale answered on %1 for the numbers %2..%3: check the cable, that the scale is on and "
     "set to 9600 baud, and the COM number (scalectl ports)",
     "на %1 не ответили весы ни с одним из номеров %2..%3: проверьте кабель, что весы включены и "
     "настроены на 9600 бод, и номер COM-порта (scalectl ports)"},
    {TText::ScanBadRange, "--scales must be A-B with 0 <= A <= B <= 99, not '%1'",
     "--scales должно быть A-B, где 0 <= A <= B <= 99, а не '%1'"},
    {TText::NinthBitSays, "ninth bit on %1: %2", "девятый бит на %1: %2"},
    {TText::NinthBitMarkSpace, "mark/space parity (the driver takes it)", "чётность mark/space (драйвер её принимает)"},
    {TText::NinthBitDriverRefused, "even/odd parity per byte (the driver refused mark/space)",
     "чётность even/odd по байтам (драйвер не принял mark/space)"},
    {TText::NinthBitScaleDeaf, "even/odd parity per byte (the scale was deaf with mark/space)",
     "чётность even/odd по байтам (с mark/space весы не слышали адрес)"},
    {TText::NinthBitForced, "%1 (forced by --parity)", "%1 (задано в --parity)"},
    {TText::NinthBitBothTried, "%1; the last silent number got no answer with even/odd either",
     "%1; последний молчавший номер не ответил и с even/odd"},
    {TText::PortsColumnPort, "port", "порт"},
    {TText::PortsColumnNow, "now", "сейчас"},
    {TText::PortsColumnSays, "what the system says", "что сообщает система"},
    {TText::PortsNone, "this machine has no COM ports", "на этом компьютере нет COM-портов"},
    {TText::PortOpens, "opens now", "открывается"},
    {TText::PortNoMarkSpace, "opens now; its driver refuses mark/space parity: the component will use even/odd",
     "открывается; драйвер не принимает чётность mark/space: компонента будет использовать even/odd"},
    {TText::PortNotSerial, "opens, but is no serial line (reading its line settings: %1)",
     "открывается, но это не последовательный порт (чтение настроек линии: %1)"},
    {TText::PortHeld, "held by another program", "занят другой программой"},
    {TText::PortFails, "does not open (%1)", "не открывается (%1)"},
    {TText::PortLinked, "linked to %1", "связан с %1"},
    {TText::PortNoName, "no name given", "имя не задано"},
    {TText::PortWineLink, "Wine's link dosdevices/com%1", "ссылка Wine dosdevices/com%1"},

    {TText::TraceCannotCreate, "--trace %1: the file cannot be created (%2)",
     "--trace %1: не удаётся создать файл (%2)"},
    {TText::TraceHeader,
     "# scalectl wire trace, %1: time in ms since the trace began; H> host to scale with the "
     "parity bit it set, S< scale to host",
     "# трасса линии scalectl, %1: время в мс от начала трассы; H> от компьютера к весам, с битом "
     "чётности, который он выставил, S< от весов к компьютеру"},
    {TText::TraceBegins, "exchange %1 begins: scale %2, command %3", "обмен %1 начат: весы %2, команда %3"},
    {TText::TraceEnds, "exchange %1 ends: %2", "обмен %1 завершён: %2"},
    {TText::TraceLost, "%1 events lost: the trace was not taken in time",
     "потеряно событий: %1 — трасса не успела их забрать"},
    {TText::TraceSent, "H>", "H>"},
    {TText::TraceReceived, "S<", "S<"},
    {TText::TraceMark, "mark", "mark"},
    {TText::TraceGoodsPart, ", goods %1, %2", ", товар %1, %2"},
    {TText::TraceSpace, "space", "space"},
    {TText::TraceAddress, "address", "адрес"},
    {TText::TraceCommand, "command", "команда"},
    {TText::TraceHeaderBytes, "header: goods %1, %2", "заголовок: товар %1, %2"},
    {TText::TraceRecord, "record of %1 bytes", "запись, байт: %1"},
    {TText::TraceAck, "acknowledgement", "подтверждение"},
    {TText::TraceEnd, "end", "конец"},
    {TText::CauseComplete, "complete", "успешно"},
    {TText::CauseSilence, "silence at the %1 step after %2 ms", "тишина на шаге «%1» через %2 мс"},
    {TText::CauseWrongByte, "%1 came where %2 was due", "пришёл %1 там, где ожидался %2"},
    {TText::CauseCutRecord, "record cut after %1 of %2 bytes", "запись оборвалась после %1 из %2 байт"},
    {TText::CauseNoByte, "the port announced a byte and gave none", "порт сообщил о байте, но не отдал его"},
    {TText::CauseVanished, "the port vanished (%1)", "порт пропал (%1)"},
    {TText::CauseWriteFailed, "a write failed (%1)", "запись в порт не удалась (%1)"},
    {TText::CauseNoRecord, "no record to send", "нет записи для отправки"},
    {TText::CauseByteAfterEnd, "%1 came after the end byte", "после завершающего байта пришёл %1"},
    {TText::CauseNone, "no exchange", "обмена не было"},
    {TText::TraceEndsAt, "exchange %1 ends: %2 at the %3 step", "обмен %1 завершён: %2 на шаге «%3»"},
    {TText::WordSilence, "silence", "тишина"},
    {TText::WordWrongByte, "a wrong byte", "неверный байт"},
    {TText::WordCutRecord, "a cut record", "оборванная запись"},
    {TText::WordNoByte, "no byte", "нет байта"},
    {TText::WordVanished, "the port vanished", "порт пропал"},
    {TText::WordWriteFailed, "a failed write", "неудачная запись в порт"},
    {TText::WordNoRecord, "no record", "нет записи"},

    {TText::UsageScalesOnlyScan, "--scales is for scan", "--scales — только для scan"},
    {TText::UsageFromRange, "--from must be a goods number 1..999, not '%1'",
     "--from должно быть номером товара 1..999, а не '%1'"},
    {TText::UsageTakesNoArguments, "%1 takes no arguments", "команде %1 аргументы не нужны"},
    {TText::UsageUnknownOption, "unknown option '%1' (see scalectl --help)",
     "неизвестный параметр '%1' (см. scalectl --help)"},
    {TText::UsageNeedsValue, "option %1 needs a value", "параметру %1 нужно значение"},
    {TText::UsagePortRange, "--port must be 1..255, COMn or rfc2217://HOST:PORT, not '%1'",
     "--port должно быть 1..255, COMn или rfc2217://ХОСТ:ПОРТ, а не '%1'"},
    {TText::UsagePortBadAddress,
     "--port: '%1' is not a network port's address: rfc2217://HOST:PORT is needed (HOST a name or an IPv4 "
     "address, or an IPv6 one in brackets; PORT 1..65535; nothing after it)",
     "--port: '%1' — не адрес сетевого порта: нужно rfc2217://ХОСТ:ПОРТ (ХОСТ — имя или адрес IPv4, или IPv6 "
     "в квадратных скобках; ПОРТ 1..65535; после него ничего)"},
    {TText::UsageScaleRange, "--scale must be 0..99, not '%1'", "--scale должно быть 0..99, а не '%1'"},
    {TText::UsageTimeoutRange, "--timeout must be 1..86400 seconds, not '%1'",
     "--timeout должно быть 1..86400 секунд, а не '%1'"},
    {TText::UsagePartsRange, "--parts must be 1..7, not '%1'", "--parts должно быть 1..7, а не '%1'"},
    {TText::UsageBadLanguage, "--lang must be ru or en, not '%1'", "--lang должно быть ru или en, а не '%1'"},
    {TText::UsageBadEncoding, "--encoding must be utf-8, cp1251, cp866, utf-16le or utf-16be, not '%1'",
     "--encoding должно быть utf-8, cp1251, cp866, utf-16le или utf-16be, а не '%1'"},
    {TText::UsageBadParity, "--parity must be auto, mark-space or emulated, not '%1'",
     "--parity должно быть auto, mark-space или emulated, а не '%1'"},
    {TText::UsageEncodingForFiles,
     "--encoding is for goods send, goods receive -o, keys set --file and label set --file",
     "--encoding — только для goods send, goods receive -o, keys set --file и label set --file"},
    {TText::UsageExcelForReceive, "--excel is for goods receive", "--excel — только для goods receive"},
    {TText::UsageSetNeedsItems, "%1 set needs %2 items or --file FILE, not both",
     "команде %1 set нужны элементы %2 или --file ФАЙЛ, но не то и другое сразу"},
    {TText::UsageNeedsGetOrSet, "%1 needs get or set (see scalectl help %1)",
     "команде %1 нужно get или set (см. scalectl help %1)"},
    {TText::UsageReceiveNeedsRange, "goods receive needs FIRST and COUNT (see scalectl help goods receive)",
     "команде goods receive нужны ПЕРВЫЙ и КОЛИЧЕСТВО (см. scalectl help goods receive)"},
    {TText::UsageFirstRange, "FIRST must be a goods number 0..65535, not '%1'",
     "ПЕРВЫЙ должен быть номером товара 0..65535, а не '%1'"},
    {TText::UsageCountRange, "COUNT must be 1..%1 (the goods numbers end at 65535), not '%2'",
     "КОЛИЧЕСТВО должно быть 1..%1 (номера товаров кончаются на 65535), а не '%2'"},
    {TText::UsageSendNeedsFile, "goods send needs one FILE.csv (see scalectl help goods send)",
     "команде goods send нужен один ФАЙЛ.csv (см. scalectl help goods send)"},
    {TText::UsageOutputNotForSend, "-o is for goods receive; goods send reads FILE.csv",
     "-o — только для goods receive; goods send читает ФАЙЛ.csv"},
    {TText::UsageSendParts, "--parts for goods send is 1, 2 or 3: the total weight is never sent",
     "--parts для goods send — 1, 2 или 3: итоговый вес не отправляется никогда"},
    {TText::UsageGoodsNeedsVerb, "goods needs receive or send (see scalectl help goods)",
     "команде goods нужно receive или send (см. scalectl help goods)"},
    {TText::UsageFileForSet, "--file is for keys set and label set", "--file — только для keys set и label set"},
    {TText::UsageUnknownCommand, "unknown command '%1' (see scalectl --help)",
     "неизвестная команда '%1' (см. scalectl --help)"},
    {TText::UsagePartsForGoods, "--parts is for goods receive and goods send",
     "--parts — только для goods receive и goods send"},
    {TText::UsageOutputForReceive, "-o is for goods receive", "-o — только для goods receive"},
    {TText::UnexpectedFailure, "unexpected failure: %1", "непредвиденный сбой: %1"},
    {TText::VersionLine, "scalectl %1: the technicians' tool of the Bilanco scale component",
     "scalectl %1: программа для техников к компоненте весов Bilanco"},

    {TText::FileCannotOpen, "cannot open %1 (%2)", "не удаётся открыть %1 (%2)"},
    {TText::FileCannotRead, "cannot read %1 (%2)", "не удаётся прочитать %1 (%2)"},
    {TText::FileCannotCreate, "cannot create %1.part (%2)", "не удаётся создать %1.part (%2)"},
    {TText::FileCannotWrite, "cannot write %1.part (%2)", "не удаётся записать %1.part (%2)"},
    {TText::FileCannotReplace, "cannot replace %1 (%2)", "не удаётся заменить %1 (%2)"},

    {TText::ProblemAtLine, "line %1: %2", "строка %1: %2"},
    {TText::ProblemAtColumn, "line %1, column %2: %3", "строка %1, столбец %2: %3"},
    {TText::CsvUnclosedQuote, "a quoted field is never closed", "поле в кавычках не закрыто"},
    {TText::CsvTextAfterQuote, "text after the closing quote of a field", "текст после закрывающей кавычки поля"},
    {TText::CsvQuoteInside, "a quote inside a field that does not begin with one",
     "кавычка внутри поля, которое не начинается с кавычки"},
    {TText::CsvBothSeparators, "the header row holds both ',' and ';'; the fields must be separated by one of them",
     "в строке заголовка есть и ',', и ';'; поля должны разделяться чем-то одним"},
    {TText::FieldEmptyWhole, "is empty; a whole number %1..%2 is needed", "пусто; нужно целое число %1..%2"},
    {TText::FieldNotWhole, "%1 is not a whole number", "%1 — не целое число"},
    {TText::FieldOutOfRange, "%1 is out of range %2..%3", "%1 — вне диапазона %2..%3"},
    {TText::FieldNotPrice, "%1 is not a price such as 12.34 (at most two decimals)",
     "%1 — не цена вида 12.34 или 12,34 (не больше двух знаков после запятой)"},
    {TText::FieldNumberKept, " (the component keeps goods numbers 1..%1)",
     " (компонента хранит товары с номерами 1..%1)"},
    {TText::GoodsFileEmpty, "the file is empty; it needs a header row naming the columns",
     "файл пуст; нужна строка заголовка с именами столбцов"},
    {TText::GoodsFileIsEmpty, "%1 is empty: it holds no header row and no goods; nothing was sent",
     "%1 пуст: в нём нет ни строки заголовка, ни товаров; ничего не отправлено"},
    {TText::GoodsUnknownColumn,
     "unknown column; the columns are number, kind, group, code, price, tare, shelf_life, name1, name2, "
     "info1..info12, total (or Номер, Вид, Группа, Код, Цена, Тара, СрокГодности, Наименование1, "
     "Наименование2, Информация1..Информация12, ИтоговыйВес)",
     "неизвестный столбец; столбцы: number, kind, group, code, price, tare, shelf_life, name1, name2, "
     "info1..info12, total (или Номер, Вид, Группа, Код, Цена, Тара, СрокГодности, Наименование1, "
     "Наименование2, Информация1..Информация12, ИтоговыйВес)"},
    {TText::GoodsColumnTwice, "the header names this column twice", "в заголовке этот столбец назван дважды"},
    {TText::GoodsColumnMissing, "the header has no such column; it is required",
     "в заголовке нет этого столбца, а он обязателен"},
    {TText::GoodsFieldCount, "the row has %1 fields, the header has %2", "полей в строке: %1, а в заголовке: %2"},
    {TText::GoodsNumberTwice, "goods %1 is already on line %2", "товар %1 уже есть в строке %2"},
    {TText::GoodsNoRows, "the file has a header but no goods rows", "в файле есть заголовок, но нет строк товаров"},
    {TText::GoodsInfoNotAllowed,
     "the scale's label format allows %1 information lines; this line would not reach the scale",
     "формат этикетки на весах допускает информационных строк: %1; эта строка не дошла бы до весов"},
    {TText::GoodsBadRows, "the goods file has bad rows; nothing was sent",
     "в файле товаров есть неверные строки; ничего не отправлено"},
    {TText::TextNotUtf8, "is not valid UTF-8 text", "не является текстом UTF-8"},
    {TText::TextCannotHold, "character %1 cannot be stored on the scale (code page 866)",
     "символ %1 нельзя сохранить на весах (кодовая страница 866)"},
    {TText::TextTooLong, "has %1 characters, the field holds %2", "символов: %1, а поле вмещает %2"},
    {TText::ShelfNumberRange, "%1 is out of range 0..65535 (or give a date dd.mm.yyyy)",
     "%1 — вне диапазона 0..65535 (или укажите дату дд.мм.гггг)"},
    {TText::ShelfNeither, "'%1' is neither a number 0..65535 nor a date dd.mm.yyyy",
     "'%1' — ни число 0..65535, ни дата дд.мм.гггг"},
    {TText::ShelfYearRange, "the year of '%1' is out of range 2000..2255", "год в '%1' — вне диапазона 2000..2255"},
    {TText::ShelfNotDate, "'%1' is not a date of the calendar", "'%1' — такой даты в календаре нет"},
    {TText::EncodingCp1251, "code page 1251", "Windows-1251"},
    {TText::EncodingUtf16Le, "UTF-16 LE (Excel's Unicode Text)", "UTF-16 LE (Excel: «Текст Юникод»)"},
    {TText::EncodingCp866, "code page 866 (Excel's CSV (MS-DOS))", "DOS-866 (Excel: «CSV (MS-DOS)»)"},
    {TText::EncodingByMark, "it begins with the UTF-8 mark", "он начинается с метки UTF-8"},
    {TText::EncodingForced, "as --encoding asks", "так задано в --encoding"},
    {TText::EncodingByWeight, "characters beyond ASCII: %1 in lines of UTF-8, %2 in the other lines",
     "символов вне ASCII: %1 в строках UTF-8, %2 в остальных строках"},
    {TText::EncodingByLetters, ", and its letters read as Russian in code page 866, not in 1251",
     ", и буквы читаются по-русски в кодировке 866, а не в 1251"},
    {TText::TextFaultNotUtf8,
     "bytes %1 (character %2 of the line) are not valid UTF-8, yet the file is read as UTF-8 (%3); in code page "
     "1251 they would be '%4': this line was saved in another encoding; retype it (or copy it over from its own file in Excel) so that the whole file is in one encoding",
     "байты %1 (символ %2 строки) — не UTF-8, а файл читается как UTF-8 (%3); в кодировке 1251 это было бы '%4': "
     "эта строка сохранена в другой кодировке; наберите её заново (или перенесите из её файла через Excel), чтобы весь файл был в одной кодировке"},
    {TText::TextFaultUtf8InCp1251,
     "the line is UTF-8 from character %1 on ('%2'), yet the file is read as %4 (%3): this line was "
     "saved in another encoding; save the whole file again in one encoding",
     "строка записана в UTF-8 (с символа %1: '%2'), а файл читается в кодировке %4 (%3): эта строка сохранена "
     "в другой кодировке; сохраните весь файл заново в одной кодировке"},
    {TText::TextFaultUtf16, "a broken UTF-16 character (%1) at character %2 of the line",
     "испорченный символ UTF-16 (%1) на месте %2 в строке"},
    {TText::TextFaultCodePageUnclear,
     "the letters of the file read as Russian both in code page 1251 ('%1', Excel's \"CSV\") and in code page 866 "
     "('%2', Excel's \"CSV (MS-DOS)\"), and there are too few of them to tell which; say which with "
     "--encoding cp1251 or --encoding cp866",
     "буквы файла читаются по-русски и в кодировке 1251 ('%1', Excel: «CSV»), и в 866 ('%2', Excel: «CSV "
     "(MS-DOS)»), и их слишком мало, чтобы различить; укажите кодировку: --encoding cp1251 или --encoding cp866"},
    {TText::GoodsHeaderInOtherEncoding,
     "the header names no known column read as %1 (%2); read as %3 it names them: give --encoding %4",
     "в заголовке нет ни одного известного столбца, если читать его в кодировке %1 (%2); в кодировке %3 они "
     "есть: укажите --encoding %4"},
    {TText::GoodsHeaderNothingKnown,
     "the header names no known column (%1); the columns are number, kind, group, code, price, tare, shelf_life, "
     "name1, name2, info1..info12, total (or Номер, Вид, Группа, Код, Цена, Тара, СрокГодности, Наименование1, "
     "Наименование2, Информация1..Информация12, ИтоговыйВес); if these are Russian names in another encoding, "
     "give it: --encoding utf-8, cp1251 or cp866",
     "в заголовке нет ни одного известного столбца (%1); столбцы: number, kind, group, code, price, tare, "
     "shelf_life, name1, name2, info1..info12, total (или Номер, Вид, Группа, Код, Цена, Тара, СрокГодности, "
     "Наименование1, Наименование2, Информация1..Информация12, ИтоговыйВес); если это русские имена в другой "
     "кодировке, укажите её: --encoding utf-8, cp1251 или cp866"},
    {TText::SeparatorChar, "'%1'", "'%1'"},
    {TText::SeparatorTab, "tabs", "табуляцией"},
    {TText::FileReadAs, "%1: read as %2, fields separated by %3", "%1: прочитан в кодировке %2, поля разделены %3"},
    {TText::FileReadAsPlain, "%1: read as %2", "%1: прочитан в кодировке %2"},
    {TText::CsvQuoteRunsOn,
     "the quote that opens a field on this line is not closed on it: the field runs on to line %1, where a quote "
     "is followed by text; close the quote (a quote inside a field is written twice: \"\")",
     "кавычка, которой начинается поле в этой строке, в ней не закрыта: поле тянется до строки %1, где за "
     "кавычкой идёт текст; закройте кавычку (кавычка внутри поля пишется дважды: \"\")"},
    {TText::GoodsFieldSpansLines,
     "the field runs on from this line to line %1: either the quote that opens it is not closed on this line, "
     "or the cell holds a line break, which the scale cannot hold",
     "поле тянется с этой строки до строки %1: либо кавычка, которой оно начинается, в этой строке не "
     "закрыта, либо в ячейке перенос строки, которого весы не хранят"},
    {TText::TextCannotHoldMany, "characters %1 cannot be stored on the scale (code page 866)",
     "символы %1 нельзя сохранить на весах (кодовая страница 866)"},
    {TText::CharacterAt, "%1 (at %2)", "%1 (%2-й)"},
    {TText::SettingFormatCyrillic, "; '%1' is a Cyrillic letter; type the Latin one: format=%2",
     "; '%1' — русская буква; наберите латинскую: format=%2"},
    {TText::GoodsValueWithoutColumn,
     "field %1 holds %2, but the header names no column for it; name the column or clear the cell",
     "в поле %1 есть значение %2, но в заголовке у этого поля нет названия столбца; назовите столбец или "
     "очистите ячейку"},
    {TText::SettingNotAssignment, "%1 is not of the form name=value", "%1 — не вида имя=значение"},
    {TText::SettingOrigin, "line %1 of %2", "строка %1 файла %2"},
    {TText::KeyRange, "%1: the key must be 1..%2", "%1: клавиша должна быть 1..%2"},
    {TText::KeyGoodsRange, "%1: the goods number must be 0..65535", "%1: номер товара должен быть 0..65535"},
    {TText::KeyTwice, "%1: key %2 is given twice", "%1: клавиша %2 задана дважды"},
    {TText::SettingUnknown,
     "%1: unknown setting '%2'; the settings are format, department, piece_department, barcode_type, "
     "print_date, print_price, print_mark, mark_text, advert1, advert2, empty_name1, empty_name2",
     "%1: неизвестная настройка '%2'; настройки: format, department, piece_department, barcode_type, "
     "print_date, print_price, print_mark, mark_text, advert1, advert2, empty_name1, empty_name2"},
    {TText::SettingTwice, "%1: %2 is given twice", "%1: %2 задана дважды"},
    {TText::SettingBadFormat,
     "%1: '%2' is not a label format the scale takes (A4..A9, B3..B9, C3..C9, optionally followed by 0, D0, "
     "or empty)",
     "%1: '%2' — не формат этикетки, который принимают весы (A4..A9, B3..B9, C3..C9, можно с 0 на конце, "
     "D0 или пусто)"},
    {TText::SettingByteRange, "%1: %2 must be a whole number 0..255", "%1: %2 должна быть целым числом 0..255"},
    {TText::SettingTextProblem, "%1: %2 %3", "%1: %2: %3"},
    {TText::NothingSent, "%1; nothing was sent", "%1; ничего не отправлено"},

    {TText::Where, "scale %1 on %2", "весы %1 на %2"},
    {TText::ComponentRefusedScale, "the component refused scale number %1: %2",
     "компонента не приняла номер весов %1: %2"},
    {TText::ComponentRefused, "the component refused %1%2", "компонента не выполнила %1%2"},
    {TText::DidNotEnd, "%1 did not end within %2 s (%3 never came)", "%1 не завершилась за %2 с (%3 так и не пришло)"},
    {TText::GaveUpOnTransfer,
     "%1: no exchange of the transfer ended within %2 s, so scalectl closed the port and stopped it; for a scale "
     "this slow give a longer --timeout",
     "%1: ни один обмен передачи не завершился за %2 с, и scalectl закрыл порт и остановил её; для таких "
     "медленных весов укажите --timeout больше"},
    {TText::ReadingFailed, "reading %1 failed (%2)", "не удалось прочитать %1 (%2)"},
    {TText::WritingFailed, "writing %1 failed (%2)", "не удалось записать %1 (%2)"},
    {TText::CallingFailed, "calling %1 failed (%2)", "не удалось вызвать %1 (%2)"},
    {TText::InBrackets, " (%1)", " (%1)"},
    {TText::KeyNotKept, "the component did not keep goods %1 for key %2; nothing was sent",
     "компонента не сохранила товар %1 для клавиши %2; ничего не отправлено"},
    {TText::SettingNotTaken, "the component did not take %1='%2'%3; nothing was sent",
     "компонента не приняла %1='%2'%3; ничего не отправлено"},
    {TText::FormatNotTaken, "the component did not take format=%1%2; nothing was sent",
     "компонента не приняла format=%1%2; ничего не отправлено"},
    {TText::WroteFormat, "wrote the label format", "формат этикетки записан"},
    {TText::WroteParams, "wrote the label parameters", "параметры этикетки записаны"},
    {TText::WroteFormatAndParams, "wrote the label format and the label parameters",
     "формат и параметры этикетки записаны"},
    {TText::NoInfoLinesRead, "the scale's label format '%1' has no information lines; none are read",
     "в формате этикетки весов '%1' нет информационных строк; они не читаются"},
    {TText::NoInfoLinesSent, "the scale's label format '%1' has no information lines; none are sent",
     "в формате этикетки весов '%1' нет информационных строк; они не отправляются"},
    {TText::NothingToReceive, "nothing to receive: --parts 2 asks for information lines only",
     "принимать нечего: --parts 2 просит только информационные строки"},
    {TText::NothingToSend, "nothing to send: --parts 2 asks for information lines only",
     "отправлять нечего: --parts 2 просит только информационные строки"},
    {TText::GoodsOutsideRange, "goods numbers outside 1..%1 are read, but goods send cannot write them back",
     "товары с номерами вне 1..%1 читаются, но goods send не сможет записать их обратно"},
    {TText::Receiving, "receiving", "приём"},
    {TText::Sending, "sending", "отправка"},
    {TText::ProgressLine, "%1 %2 about %3 of %4 entries (estimate) %5 s",
     "%1 %2 записей: примерно %3 из %4 (оценка) %5 с"},
    {TText::ReceiveEndedWith, "the receive ended with %1 entries, the goods list holds %2 of %3",
     "приём завершился с числом записей %1, а в списке товаров %2 из %3"},
    {TText::SendEndedWith, "the send ended with %1 entries of %2", "отправка завершилась с числом записей %1 из %2"},
    {TText::ValueRefused, "the component refused the value (%1); nothing was sent",
     "компонента не приняла значение (%1); ничего не отправлено"},
    {TText::EntryNotStored, "the component did not store the entry; nothing was sent",
     "компонента не сохранила запись; ничего не отправлено"},
    {TText::EntryLost, "the component lost the entry; nothing was sent",
     "компонента потеряла запись; ничего не отправлено"},
    {TText::EntryKeptOther, "the component keeps '%1' instead; nothing was sent",
     "компонента хранит вместо этого '%1'; ничего не отправлено"},
    {TText::NoValueList, "Информация gave no value list", "Информация не вернула список значений"},
    {TText::NoPrice, "ЦенаТовара gave no number", "ЦенаТовара не вернула число"},
    {TText::NoDate, "СрокГодности gave '%1', which is no date", "СрокГодности вернул '%1', а это не дата"},
    {TText::SentSummary, "sent %1 to %2 in %3", "отправлено на %2: %1 за %3"},
    {TText::ReceivedSummary, "received %1 from %2 in %3", "принято (%2): %1 за %3"},
    {TText::KeysChanged, "wrote the key table: %1 changed", "таблица клавиш записана, изменено: %1"},
    {TText::KeysChangedOfGiven, "wrote the key table: %1 changed (%2 given)",
     "таблица клавиш записана, изменено: %1 (задано %2)"},
    {TText::KeysNoneChangedOne, "wrote the key table: no key changed (the scale held that goods number already)",
     "таблица клавиш записана: ни одна клавиша не изменилась (на весах уже был этот номер товара)"},
    {TText::KeysNoneChangedMany, "wrote the key table: no key changed (the scale held those goods numbers already)",
     "таблица клавиш записана: ни одна клавиша не изменилась (на весах уже были эти номера товаров)"},
    {TText::InfoLinesNotSent,
     "the information lines of %1 were not sent: --parts 1 sends the main records only, and the scale keeps the "
     "lines it held; use --parts 3 to send the lines too",
     "информационные строки не отправлены (%1): --parts 1 отправляет только основные записи, и на весах "
     "остаются прежние строки; чтобы отправить и строки, укажите --parts 3"},
    {TText::BadSettingsTail, "%1; nothing was sent", "%1; ничего не отправлено"},
    {TText::Milliseconds, "%1 ms", "%1 мс"},
    {TText::Seconds, "%1 s", "%1 с"},
    {TText::OutputExists, "%1 already exists; nothing was received. To replace it once the receive succeeds: %2",
     "%1 уже есть; ничего не принято. Чтобы заменить его, когда приём пройдёт успешно: %2"},
    {TText::UsageForceForOutput, "--force is for goods receive with -o FILE",
     "--force — только для goods receive с -o ФАЙЛ"},
    {TText::UsageEncodingNeedsOutput, "--encoding with goods receive is the encoding of -o FILE: give the file",
     "--encoding в goods receive — кодировка файла -o ФАЙЛ: укажите файл"},
    {TText::OutputLacksCp1251,
     "%1: a received text holds a character that %3 lacks; nothing was written. In UTF-8: %2",
     "%1: в принятом тексте есть знак, которого нет в кодировке %3; файл не записан. В UTF-8: %2"},
    {TText::InfoLinesFormatUnset,
     "the scale has no label format yet (a new scale), so it takes no information lines, and %1 in the "
     "file have them; nothing was sent",
     "на весах ещё не задан формат этикетки (новые весы), поэтому информационных строк они не примут, а в "
     "файле они есть у %1; ничего не отправлено"},
    {TText::InfoLinesFormatWithout,
     "the scale's label format %1 has no information lines, and %2 in the file have them; nothing was sent",
     "в формате этикетки %1 на весах нет информационных строк, а в файле они есть у %2; ничего не отправлено"},
    {TText::InfoLinesSetFormat,
     "set a label format with information lines (the one the shop's labels are made for; %1 has %2): %3",
     "задайте формат этикетки с информационными строками (тот, под который сделаны этикетки магазина; "
     "в %1 их %2): %3"},
    {TText::InfoLinesOrWithout, "or send the goods without their lines: %1",
     "или отправьте товары без информационных строк: %1"},

    {TText::ShopBadItem, "--to: '%1' is not PORT:SCALE (a port 1..255 or rfc2217://HOST:PORT and a scale number 0..99, as 3:1)",
     "--to: '%1' — не ПОРТ:ВЕСЫ (порт 1..255 или rfc2217://ХОСТ:ПОРТ и номер весов 0..99, например 3:1)"},
    {TText::ShopItemTwice, "--to names scale %2 on %1 twice", "--to называет весы %2 на %1 дважды"},
    {TText::ShopUnknownColumn,
     "unknown column; the columns are port, scale, name, goods (or Порт, НомерВесов, Название, ФайлТоваров)",
     "неизвестный столбец; столбцы: port, scale, name, goods (или Порт, НомерВесов, Название, ФайлТоваров)"},
    {TText::ShopBadPort, "'%1' is not a port: a number 1..255, COM1..COM255 or rfc2217://HOST:PORT is needed",
     "'%1' — не порт: нужно число 1..255, COM1..COM255 или rfc2217://ХОСТ:ПОРТ"},
    {TText::ShopRowTwice, "scale %2 on %1 is already on line %3", "весы %2 на %1 уже есть в строке %3"},
    {TText::ShopNoRows, "the shop file has a header but no scales", "в файле магазина есть заголовок, но нет весов"},
    {TText::ShopBadFile, "the shop file has bad rows; nothing was sent",
     "в файле магазина неверные строки; ничего не отправлено"},
    {TText::ShopNoGoodsFile,
     "%1: line %2 names no goods file for scale %4 on %3; fill its goods column, or give one FILE.csv for "
     "every scale",
     "%1: в строке %2 не указан файл товаров для весов %4 на %3; заполните столбец goods или укажите один "
     "ФАЙЛ.csv для всех весов"},
    {TText::ShopFileIsEmpty, "%1 is empty: it names no scales; nothing was sent",
     "%1 пуст: в нём нет ни одних весов; ничего не отправлено"},
    {TText::ShopGoodsFileOf, "%1: line %2, the goods file of scale %4 on %3: %5",
     "%1: строка %2, файл товаров весов %4 на %3: %5"},
    {TText::ShopOutputExists,
     "%1 already exists; nothing was received. Move it away or choose another -o; --force replaces each file once "
     "its scale's receive succeeds",
     "%1 уже есть; ничего не принято. Переместите его или выберите другой -o; --force заменит каждый файл, когда "
     "приём с его весов пройдёт успешно"},
    {TText::UsageToAndShop, "--to and --shop both name the scales; give one of them",
     "--to и --shop оба задают весы; укажите что-то одно"},
    {TText::UsageToForCommands, "--to and --shop are for goods send, goods receive, keys set and label set",
     "--to и --shop — только для goods send, goods receive, keys set и label set"},
    {TText::UsageToNotWithPort, "--to and --shop name the ports and scales; --port and --scale are for one scale",
     "--to и --shop сами задают порты и весы; --port и --scale — для одних весов"},
    {TText::UsageToNotWithFrom,
     "--from resumes one scale: give it with --port and --scale (the summary prints the whole command)",
     "--from продолжает отправку на одни весы: укажите его с --port и --scale (итог печатает всю команду)"},
    {TText::UsageToNotWithTrace, "--trace is for one scale", "--trace — только для одних весов"},
    {TText::ShopScale, "%1 scale %2", "%1 весы %2"},
    {TText::ShopScaleNamed, "%1 scale %2 (%3)", "%1 весы %2 (%3)"},
    {TText::ShopWaiting, "%1: waiting for the port", "%1: ждёт порт"},
    {TText::ShopWorking, "%1: %2", "%1: %2"},
    {TText::ShopDone, "%1: done in %2", "%1: готово за %2"},
    {TText::ShopFailed, "%1: failed after %2 (%3)", "%1: сбой через %2 (%3)"},
    {TText::ShopWriting, "writing", "запись"},
    {TText::ShopColumnScale, "scale", "весы"},
    {TText::ShopColumnName, "name", "название"},
    {TText::ShopColumnResult, "result", "итог"},
    {TText::ShopColumnWhole, "whole", "целиком"},
    {TText::ShopColumnCut, "cut", "оборвано"},
    {TText::ShopColumnNotSent, "not sent", "не отправлено"},
    {TText::ShopColumnReceived, "received", "принято"},
    {TText::ShopColumnNotReceived, "not received", "не принято"},
    {TText::ShopColumnTime, "time", "время"},
    {TText::ShopColumnCause, "cause", "причина"},
    {TText::ShopColumnFile, "file", "файл"},
    {TText::ShopResultDone, "done", "готово"},
    {TText::ShopResultFailed, "failed", "сбой"},
    {TText::ShopAllDone, "scales done: %1 of %1, in %2", "готово весов: %1 из %1, за %2"},
    {TText::ShopSomeFailed, "scales failed: %1 of %2 (done: %3), in %4",
     "весов со сбоем: %1 из %2 (готово: %3), за %4"},
    {TText::ShopResume, "resume %1: %2", "продолжить %1: %2"},
    {TText::ShopRepeat, "repeat %1: %2", "повторить %1: %2"},
    {TText::ShortCauseUnexpected, "failure of the tool", "сбой программы"},
    {TText::ShortCauseUsage, "refused", "отказ"},
    {TText::ShortCauseComponent, "component", "компонента"},
    {TText::ShortCausePortNotOpen, "port did not open", "порт не открылся"},
    {TText::ShortCauseScale, "no answer", "нет ответа"},
    {TText::ShortCauseBadCsv, "bad rows", "неверные строки"},
    {TText::ShortCauseFile, "file", "файл"},
    {TText::ShortCausePortBusy, "port held by another program", "порт занят другой программой"},
    {TText::ShortCauseWrongBytes, "wrong byte", "неверный байт"},
    {TText::ShortCauseRecordCut, "record cut", "запись оборвалась"},
    {TText::ShortCausePortVanished, "port vanished", "порт пропал"},
    {TText::ShortCauseNetNotOpen, "network port did not open", "сетевой порт не открылся"},
    {TText::ShortCauseNetLost, "connection to the server lost", "соединение с сервером потеряно"},
    {TText::InterruptedNotice,
     "interrupted (Ctrl-C): stopping once the operation under way has ended (a goods transfer after "
     "the entry it is sending); press Ctrl-C again to stop at once",
     "прервано (Ctrl-C): остановка, как только закончится текущая операция (обмен товарами — после "
     "записи, которая идёт сейчас); нажмите Ctrl-C ещё раз, чтобы остановить сразу"},
    {TText::InterruptedAtOnce,
     "stopped at once (Ctrl-C twice): the entry under way may have been cut and no summary was "
     "made; check the scale and repeat the command (exit code 13)",
     "остановлено сразу (Ctrl-C дважды): текущая запись могла оборваться, итог не подведён; "
     "проверьте весы и повторите команду (код завершения 13)"},
    {TText::InterruptedBefore,
     "interrupted (Ctrl-C) before %1 began: what ran before it ended whole; repeat the command to finish",
     "прервано (Ctrl-C) до начала операции %1: всё, что шло до неё, закончилось целиком; чтобы закончить, "
     "повторите команду"},
    {TText::SendInterrupted,
     "interrupted (Ctrl-C): the send stopped between two entries, after entry %1 of %2 of the file; "
     "no entry was cut",
     "прервано (Ctrl-C): отправка остановлена между записями, после записи %1 из %2 файла; "
     "ни одна запись не оборвалась"},
    {TText::SendInterruptedResume,
     "the scale holds the new entries up to there and its old ones after; finish the send with: %1",
     "на весах новые записи до этого места и старые после него; закончите отправку командой: %1"},
    {TText::ReceiveInterrupted, "interrupted (Ctrl-C): the receive stopped between two entries; %1 of %2 arrived whole",
     "прервано (Ctrl-C): приём остановлен между записями; целиком пришли %1 из %2"},
    {TText::ReceiveInterruptedGoods, "(goods %1)", "(товары %1)"},
    {TText::ReceiveInterruptedNoFile, "%1 was not written", "файл %1 не записан"},
    {TText::ReceiveInterruptedNoOutput, "nothing was written to the standard output",
     "в стандартный вывод ничего не записано"},
    {TText::ReceiveInterruptedPartial,
     "the entries that arrived are in %1, a partial file; %2 was not written",
     "пришедшие записи — в неполном файле %1; файл %2 не записан"},
    {TText::ReceiveInterruptedPartialExists,
     "%1 is there already and was kept (--force replaces it), so the entries that arrived were not "
     "written; %2 was not written either",
     "файл %1 уже есть и оставлен как был (--force заменит его), поэтому пришедшие записи не "
     "записаны; файл %2 тоже не записан"},
    {TText::ReceiveInterruptedRepeat, "receive them all with: %1", "чтобы принять все, выполните: %1"},
    {TText::ScanInterrupted, "interrupted (Ctrl-C) before scale number %1; numbers that answered until then: %2",
     "прервано (Ctrl-C) до номера весов %1; до этого ответили номеров: %2"},
    {TText::ShopStopping, "%1: stopping (Ctrl-C) once the operation under way has ended",
     "%1: остановка (Ctrl-C), как только закончится текущая операция"},
    {TText::ShopInterruptedLine, "%1: interrupted", "%1: прервано"},
    {TText::ShopResultInterrupted, "interrupted", "прервано"},
    {TText::ShopInterrupted, "interrupted (Ctrl-C): %1 of %2 scales did not finish (done: %3, failed: %4), in %5",
     "прервано (Ctrl-C): не закончены весы: %1 из %2 (готово: %3, сбой: %4), за %5"},
    {TText::ShortCauseInterrupted, "interrupted", "прервано"},
    {TText::HelpShop,
     "\n"
     "Several scales at once (goods send, goods receive, keys set, label set):\n"
     "  --to PORT:SCALE,...   the scales, as --to 3:1,3:2,4:1 (COM3:1 is taken too; a network\n"
     "                        port: rfc2217://10.0.0.5:4001:1, the scale after the last colon)\n"
     "  --shop FILE.csv       the scales from a shop file: columns port, scale, name, goods\n"
     "                        (or Порт, НомерВесов, Название, ФайлТоваров), ',' or ';', UTF-8 or\n"
     "                        code page 1251, as Excel saves it; goods: the file goods send sends to\n"
     "                        that scale when no FILE.csv is given (relative to the shop file)\n"
     "  Different ports run at once, the scales of one port one after another. A line per scale\n"
     "  shows how far it is; the end prints one table (entries whole, cut, not sent, time, cause)\n"
     "  and, for each scale that failed, the command that resumes or repeats it. goods receive\n"
     "  writes one file per scale, named by port and scale (-o goods.csv: goods-COM3-1.csv); when\n"
     "  any of them is there it names them and receives nothing, unless --force: that replaces\n"
     "  each file once its scale's receive has succeeded.\n"
     "  Exit code 0 when every scale is done, 12 when any failed (the table says which and why),\n"
     "  13 when Ctrl-C stopped them (each after its entry under way; marked interrupted).\n",
     "\n"
     "Несколько весов сразу (goods send, goods receive, keys set, label set):\n"
     "  --to ПОРТ:ВЕСЫ,...    весы, например --to 3:1,3:2,4:1 (можно и COM3:1; сетевой порт:\n"
     "                        rfc2217://10.0.0.5:4001:1, номер весов после последнего двоеточия)\n"
     "  --shop ФАЙЛ.csv       весы из файла магазина: столбцы port, scale, name, goods (или Порт,\n"
     "                        НомерВесов, Название, ФайлТоваров), ',' или ';', UTF-8 или 1251, как\n"
     "                        сохраняет Excel; goods — файл, который goods send отправит на эти\n"
     "                        весы, если ФАЙЛ.csv не указан (относительно папки файла магазина)\n"
     "  Разные порты работают одновременно, весы одного порта — по очереди. Строка на каждые\n"
     "  весы показывает ход; в конце — одна таблица (целиком, оборвано, не отправлено, время,\n"
     "  причина) и для весов со сбоем — команда, которая продолжит или повторит работу. goods\n"
     "  receive пишет по файлу на весы с портом и номером весов в имени (-o товары.csv:\n"
     "  товары-COM3-1.csv); если какой-то из них уже есть, называет их и ничего не принимает,\n"
     "  а с --force заменяет каждый файл, когда приём с его весов прошёл успешно.\n"
     "  Код завершения 0, если готовы все весы, 12 — если на каких-то был сбой (таблица говорит,\n"
     "  на каких и почему), 13 — если их остановило Ctrl-C (каждые после текущей записи; в таблице —\n"
     "  «прервано»).\n"},

    {TText::CountEntries, "%1 entry|%1 entries", "%1 запись|%1 записи|%1 записей"},
    {TText::CountGoods, "%1 goods entry|%1 goods entries", "%1 товар|%1 товара|%1 товаров"},
    {TText::CountKeys, "%1 key|%1 keys", "%1 клавиша|%1 клавиши|%1 клавиш"},
    {TText::CountBadSettings, "a bad setting|%1 bad settings",
     "%1 неверная настройка|%1 неверные настройки|%1 неверных настроек"},
    // After "у" (у 1 товара, у 2 товаров): the genitive.
    {TText::CountGoodsOf, "%1 goods entry|%1 goods entries", "%1 товара|%1 товаров|%1 товаров"},
    {TText::CountMoreProblems, "and %1 more problem, not listed|and %1 more problems, not listed",
     "и ещё %1 ошибка, не показанная здесь|и ещё %1 ошибки, не показанные здесь|и ещё %1 ошибок, не показанных здесь"},

    {TText::HelpOverview,
     "scalectl: reads and writes a label-printing scale through the Bilanco component.\n"
     "\n"
     "Usage: scalectl [options] COMMAND ...\n"
     "\n"
     "Commands:\n"
     "  weight                                   print the scale's current weight\n"
     "  keys get                                 print the 63 speed keys as KEY=GOODS lines\n"
     "  keys set KEY=GOODS... | --file FILE      change speed keys\n"
     "  label get                                print the label format and parameters\n"
     "  label set NAME=VALUE... | --file FILE    change the label format or parameters\n"
     "  goods receive FIRST COUNT [--parts N] [--excel] [-o FILE.csv [--force]]\n"
     "                                           read goods entries into a CSV file\n"
     "  goods send FILE.csv [--parts N]          write the goods entries of a CSV file\n"
     "  help [COMMAND]                           this text, or the text of one command\n"
     "\n"
     "Options:\n"
     "  --port N       serial port COMn, 1..255 (default 1), or a port of a network serial\n"
     "                 server: rfc2217://HOST:PORT (ser2net, a Moxa-type server)\n"
     "  --scale N      the scale's number on the line, 0..99 (default 1)\n"
     "  --timeout SEC  longest wait for the end of one operation, and in a goods transfer for\n"
     "                 the end of each of its exchanges (default: 10 s)\n"
     "  --quiet        no progress line during goods transfers\n"
     "  --encoding E   the encoding of the file read (goods send, keys set --file, label set\n"
     "                 --file): utf-8, cp1251, cp866, utf-16le or utf-16be; by default the one\n"
     "                 the file is written in (a UTF-8 or UTF-16 mark, UTF-16 by its zero bytes,\n"
     "                 else UTF-8 or an 8-bit code page, whichever more of it is in, and code\n"
     "                 page 1251 or 866 by how Russian its letters read); a line in another\n"
     "                 encoding is refused\n"
     "  --lang L       the language of the messages and help: ru or en; by default Russian when\n"
     "                 the user's Windows interface language is Russian, Ukrainian, Belarusian\n"
     "                 or Kazakh, else English\n"
     "  --help, /?     the help text of the command\n"
     "  --version      the tool's version\n"
     "\n"
     "Exit codes:\n"
     "  0  done\n"
     "  1  an unexpected failure of the tool itself\n"
     "  2  bad command line, or bad keys or label settings (nothing was sent)\n"
     "  3  the component could not be loaded, registered or created\n"
     "  4  the serial port (or the network port) could not be opened\n"
     "  5  no answer from the scale, or the operation failed\n"
     "  6  the goods file has bad rows (nothing was sent)\n"
     "  7  a file could not be read or written\n"
     "  13 interrupted (Ctrl-C, Ctrl-Break, the console closed): the tool stopped between two\n"
     "     operations, a goods transfer between two entries, and printed the command that\n"
     "     finishes the job; a second Ctrl-C stops at once\n",
     "scalectl: читает и записывает весы с печатью этикеток через компоненту Bilanco.\n"
     "\n"
     "Запуск: scalectl [параметры] КОМАНДА ...\n"
     "\n"
     "Команды:\n"
     "  weight                                   показать текущий вес на весах\n"
     "  keys get                                 показать 63 быстрые клавиши строками КЛАВИША=ТОВАР\n"
     "  keys set КЛАВИША=ТОВАР... | --file ФАЙЛ  изменить быстрые клавиши\n"
     "  label get                                показать формат и параметры этикетки\n"
     "  label set ИМЯ=ЗНАЧЕНИЕ... | --file ФАЙЛ  изменить формат или параметры этикетки\n"
     "  goods receive ПЕРВЫЙ КОЛИЧЕСТВО [--parts N] [--excel] [-o ФАЙЛ.csv [--force]]\n"
     "                                           прочитать товары с весов в файл CSV\n"
     "  goods send ФАЙЛ.csv [--parts N]          записать на весы товары из файла CSV\n"
     "  help [КОМАНДА]                           этот текст или справка по одной команде\n"
     "\n"
     "Параметры:\n"
     "  --port N       COM-порт COMn, 1..255 (по умолчанию 1), или порт сетевого сервера\n"
     "                 COM-портов: rfc2217://ХОСТ:ПОРТ (ser2net, сервер типа Moxa)\n"
     "  --scale N      номер весов на линии, 0..99 (по умолчанию 1)\n"
     "  --timeout СЕК  сколько самое большее ждать конца одной операции, а при обмене товарами —\n"
     "                 конца каждого его обмена с весами (по умолчанию 10 с)\n"
     "  --quiet        не показывать строку хода обмена товарами\n"
     "  --encoding E   кодировка читаемого файла (goods send, keys set --file, label set --file):\n"
     "                 utf-8, cp1251, cp866, utf-16le или utf-16be; по умолчанию та, в которой\n"
     "                 записан файл (по метке UTF-8 или UTF-16, UTF-16 по нулевым байтам, иначе\n"
     "                 UTF-8 или 8-битная — в которой записана большая часть, а 1251 или 866 —\n"
     "                 в которой буквы читаются по-русски); строка в другой кодировке — ошибка\n"
     "  --lang L       язык сообщений и справки: ru или en; по умолчанию русский, если язык\n"
     "                 интерфейса Windows у пользователя русский, украинский, белорусский или\n"
     "                 казахский, иначе английский\n"
     "  --help, /?     справка по команде\n"
     "  --version      версия программы\n"
     "\n"
     "Коды завершения:\n"
     "  0  готово\n"
     "  1  непредвиденный сбой самой программы\n"
     "  2  неверная командная строка или неверные клавиши или настройки этикетки (ничего не отправлено)\n"
     "  3  компоненту не удалось загрузить, зарегистрировать или создать\n"
     "  4  не удалось открыть COM-порт (или сетевой порт)\n"
     "  5  весы не отвечают или операция не удалась\n"
     "  6  в файле товаров неверные строки (ничего не отправлено)\n"
     "  7  не удалось прочитать или записать файл\n"
     "  13 прервано (Ctrl-C, Ctrl-Break, закрыто окно консоли): программа остановилась между\n"
     "     операциями, обмен товарами — между записями, и напечатала команду, которая закончит\n"
     "     работу; второе Ctrl-C останавливает сразу\n"},
    {TText::HelpOverviewMore,
     "\n"
     "Finding faults:\n"
     "  ports                                    list the COM ports, what each is, and whether it opens\n"
     "  scan [--scales A-B]                      find the scale numbers that answer on the port\n"
     "  --trace FILE                             (with any command that talks to a scale) write every\n"
     "                                           byte on the line to FILE, or to the error stream for '-'\n"
     "  --parity mark-space|emulated|auto        (with any command that talks to a scale) how the ninth\n"
     "                                           bit is made; auto (the default) learns it from the line\n"
     "  goods send FILE.csv --from NUMBER        resume a send that stopped, from goods NUMBER\n"
     "  help causes                              what each failure message means and what to check\n"
     "\n"
     "Exit codes of plain causes (a 4 or a 5 with a number of its own):\n"
     "  8  the port is held by another program\n"
     "  9  a wrong byte on the line (another device, or a wrong speed)\n"
     "  10 a record was cut in the middle\n"
     "  11 the port vanished or failed during the operation (adapter pulled)\n",
     "\n"
     "Поиск неисправностей:\n"
     "  ports                                    список COM-портов: что это за порт и открывается ли он\n"
     "  scan [--scales A-B]                      найти номера весов, которые отвечают на порту\n"
     "  --trace ФАЙЛ                             (с любой командой, которая обращается к весам) записать\n"
     "                                           каждый байт на линии в ФАЙЛ (или в поток ошибок для '-')\n"
     "  --parity mark-space|emulated|auto        (с любой командой, которая обращается к весам) как\n"
     "                                           делать девятый бит; auto (по умолчанию) узнаёт по линии\n"
     "  goods send ФАЙЛ.csv --from НОМЕР         продолжить прерванную отправку с товара НОМЕР\n"
     "  help causes                              что значит каждое сообщение об отказе и что проверить\n"
     "\n"
     "Коды завершения для явных причин (вместо 4 или 5 — свой код):\n"
     "  8  порт занят другой программой\n"
     "  9  неверный байт на линии (другое устройство или не та скорость)\n"
     "  10 запись оборвалась на середине\n"
     "  11 порт пропал или отказал во время операции (вынули адаптер)\n"},
    {TText::HelpWeight,
     "Usage: scalectl [options] weight\n"
     "\n"
     "Reads the scale's current weight and prints it as a whole number in the scale's unit.\n"
     "Exit code 5 when the scale does not answer.\n",
     "Запуск: scalectl [параметры] weight\n"
     "\n"
     "Читает текущий вес на весах и показывает его целым числом в единицах весов.\n"
     "Код завершения 5, если весы не отвечают.\n"},
    {TText::HelpKeys,
     "Usage: scalectl [options] keys get\n"
     "       scalectl [options] keys set KEY=GOODS... | --file FILE\n"
     "\n"
     "keys get reads the scale's table of speed keys and prints one line per key, KEY=GOODS,\n"
     "for the keys 1..63 (goods 0: the key holds nothing).\n"
     "\n"
     "keys set reads the table, changes the keys given and writes the whole table back, so the\n"
     "keys not given keep what they hold. KEY is 1..63, GOODS 0..65535. A file holds the same\n"
     "KEY=GOODS items, one per line (the output of keys get); '#' begins a comment line.\n"
     "Nothing is sent when an item is bad (exit code 2).\n",
     "Запуск: scalectl [параметры] keys get\n"
     "        scalectl [параметры] keys set КЛАВИША=ТОВАР... | --file ФАЙЛ\n"
     "\n"
     "keys get читает с весов таблицу быстрых клавиш и показывает по строке на клавишу,\n"
     "КЛАВИША=ТОВАР, для клавиш 1..63 (товар 0: на клавише ничего нет).\n"
     "\n"
     "keys set читает таблицу, меняет указанные клавиши и записывает всю таблицу обратно, так что\n"
     "остальные клавиши сохраняют своё. КЛАВИША — 1..63, ТОВАР — 0..65535. В файле те же\n"
     "элементы КЛАВИША=ТОВАР, по одному в строке (то, что выводит keys get); строка с '#' в\n"
     "начале — комментарий. Если хоть один элемент неверен, ничего не отправляется (код 2).\n"},
    {TText::HelpLabel,
     "Usage: scalectl [options] label get\n"
     "       scalectl [options] label set NAME=VALUE... | --file FILE\n"
     "\n"
     "label get reads the label format and the label parameters and prints them as NAME=VALUE\n"
     "lines. label set changes the settings given: it sends the format when format is given,\n"
     "and when any parameter is given it reads the parameters, changes those given and sends\n"
     "them back. A file holds the same lines (the output of label get).\n"
     "\n"
     "Settings:\n"
     "  format            A4..A9, B3..B9, C3..C9 (optionally followed by 0), D0, or empty (format=,\n"
     "                    the format of a scale that was never given one); the format decides how\n"
     "                    many information lines a goods entry has (A50: 2, B50: 4, ..., B90: 12;\n"
     "                    A40, B30, D0 and the empty format: none)\n"
     "  department, piece_department, barcode_type, print_date, print_price, print_mark\n"
     "                    whole numbers 0..255, as the scale defines them\n"
     "  mark_text         text under the certification mark, at most 4 characters\n"
     "  advert1, advert2, empty_name1, empty_name2\n"
     "                    texts of at most 24 characters\n"
     "Texts hold Latin and Cyrillic letters, digits and the signs of code page 866 that code\n"
     "page 1251 also has. Nothing is sent when a setting is bad (exit code 2).\n",
     "Запуск: scalectl [параметры] label get\n"
     "        scalectl [параметры] label set ИМЯ=ЗНАЧЕНИЕ... | --file ФАЙЛ\n"
     "\n"
     "label get читает формат и параметры этикетки и показывает их строками ИМЯ=ЗНАЧЕНИЕ.\n"
     "label set меняет указанные настройки: если задан format, отправляет формат, а если задан\n"
     "хоть один параметр, читает параметры, меняет указанные и отправляет их обратно. В файле\n"
     "те же строки (то, что выводит label get).\n"
     "\n"
     "Настройки:\n"
     "  format            A4..A9, B3..B9, C3..C9 (можно с 0 на конце), D0 или пусто (format=,\n"
     "                    формат весов, которым формат никогда не задавали); от формата зависит,\n"
     "                    сколько у товара информационных строк (A50: 2, B50: 4, ..., B90: 12;\n"
     "                    у A40, B30, D0 и пустого формата их нет)\n"
     "  department, piece_department, barcode_type, print_date, print_price, print_mark\n"
     "                    целые числа 0..255, как их определяют весы\n"
     "  mark_text         текст под знаком сертификации, не больше 4 символов\n"
     "  advert1, advert2, empty_name1, empty_name2\n"
     "                    тексты не длиннее 24 символов\n"
     "В текстах допустимы латинские и русские буквы, цифры и те знаки кодовой страницы 866,\n"
     "которые есть и в кодовой странице 1251. Если настройка неверна, ничего не отправляется\n"
     "(код 2).\n"},
    {TText::HelpReceive,
     "Usage: scalectl [options] goods receive FIRST COUNT [--parts N] [--excel] [-o FILE.csv [--force]]\n"
     "\n"
     "Reads the goods entries FIRST, FIRST+1, ..., FIRST+COUNT-1 from the scale and writes them\n"
     "as CSV (UTF-8, a header row, one row per entry) to FILE.csv, or to the standard output.\n"
     "The file is written only when the whole transfer succeeded. A file that is there already is\n"
     "kept: nothing is received unless --force is given.\n"
     "\n"
     "  --excel     write the file as Russian Excel opens it directly: ';' between fields,\n"
     "              UTF-8 with a byte-order mark, a decimal comma, the columns' Russian names\n"
     "  --encoding cp1251|cp866|utf-16le|utf-16be\n"
     "              write FILE.csv in code page 1251 (no byte-order mark: for Excel 2003 and\n"
     "              older, which read a CSV file in the system's code page only), in code page\n"
     "              866 (Excel's \"CSV (MS-DOS)\", DOS tools) or in UTF-16 with its mark\n"
     "  --force     replace FILE.csv if it is there; the new file takes its name only when the\n"
     "              whole receive succeeded, so a failed receive leaves the old one as it was\n"
     "\n"
     "  --parts N   what to read of each entry, a sum of: 1 the main record (number, kind, group,\n"
     "              code, price, tare, shelf life, two names), 2 the information lines, 4 the\n"
     "              total weight; default 1. With 2 the label format is read first, since it\n"
     "              decides how many information lines each entry has.\n"
     "\n"
     "Columns: number,kind,group,code,price,tare,shelf_life,name1,name2,info1..info12,total.\n"
     "price has two decimals; shelf_life is a number or a date dd.mm.yyyy. Goods numbers above\n"
     "999 can be read but not sent back. A progress line shows the elapsed time and an estimate\n"
     "from the line rate (the component reports no progress of its own).\n",
     "Запуск: scalectl [параметры] goods receive ПЕРВЫЙ КОЛИЧЕСТВО [--parts N] [--excel] [-o ФАЙЛ.csv [--force]]\n"
     "\n"
     "Читает с весов товары ПЕРВЫЙ, ПЕРВЫЙ+1, ..., ПЕРВЫЙ+КОЛИЧЕСТВО-1 и записывает их в формате CSV\n"
     "(UTF-8, строка заголовка, по строке на товар) в ФАЙЛ.csv или в стандартный вывод. Файл\n"
     "записывается, только если весь обмен прошёл успешно. Уже существующий файл не трогается:\n"
     "без --force ничего не принимается.\n"
     "\n"
     "  --excel     записать файл так, как его сразу открывает русский Excel: ';' между полями,\n"
     "              UTF-8 с меткой порядка байтов, десятичная запятая, русские имена столбцов\n"
     "  --encoding cp1251|cp866|utf-16le|utf-16be\n"
     "              записать ФАЙЛ.csv в кодировке 1251 (без метки: для Excel 2003 и более ранних,\n"
     "              которые читают CSV только в кодировке системы), в 866 (Excel: «CSV (MS-DOS)»,\n"
     "              программы DOS) или в UTF-16 с меткой\n"
     "  --force     заменить ФАЙЛ.csv, если он уже есть; новый файл получит его имя, только когда\n"
     "              весь приём прошёл успешно, так что неудачный приём оставит старый как был\n"
     "\n"
     "  --parts N   что читать у каждого товара, сумма из: 1 основная запись (номер, вид, группа,\n"
     "              код, цена, тара, срок годности, два наименования), 2 информационные строки,\n"
     "              4 итоговый вес; по умолчанию 1. С 2 сначала читается формат этикетки: от\n"
     "              него зависит, сколько у товара информационных строк.\n"
     "\n"
     "Столбцы: number,kind,group,code,price,tare,shelf_life,name1,name2,info1..info12,total.\n"
     "В price два знака после запятой; shelf_life — число или дата дд.мм.гггг. Товары с номерами\n"
     "больше 999 прочитать можно, а отправить обратно нельзя. Строка хода показывает прошедшее\n"
     "время и оценку по скорости линии (сама компонента о ходе обмена не сообщает).\n"},
    {TText::HelpReceiveMore,
     "\n"
     "Before the transfer the tool checks that it can create FILE.csv there. A receive that stops\n"
     "names the goods number it stopped at and writes no file. Ctrl-C stops it between two\n"
     "entries: the entries that came whole go to FILE.partial.csv, FILE.csv is not written, and\n"
     "the command that receives them all follows (exit code 13).\n",
     "\n"
     "До обмена программа проверяет, что может создать ФАЙЛ.csv в этом месте. Прерванный приём\n"
     "называет номер товара, на котором остановился, и файла не пишет. Ctrl-C останавливает\n"
     "приём между записями: пришедшие целиком записи сохраняются в ФАЙЛ.partial.csv, ФАЙЛ.csv не\n"
     "пишется, и печатается команда, которая примет все (код 13).\n"},
    {TText::HelpSend,
     "Usage: scalectl [options] goods send FILE.csv [--parts N]\n"
     "\n"
     "Writes every row of FILE.csv to the scale as a goods entry (the file goods receive makes).\n"
     "Every row is checked first; when any row is bad the errors name its line and column and\n"
     "nothing at all is sent (exit code 6). The file may be saved by Excel as \"CSV\" (code page\n"
     "1251, ';'), \"CSV UTF-8\", \"CSV (MS-DOS)\" (code page 866), \"Text (tab-delimited)\" or\n"
     "\"Unicode Text\": the separator (',', ';' or a tab) is taken from the header row, the\n"
     "encoding from the bytes, one for the whole file (a line in another encoding is an error;\n"
     "a file whose letters read as Russian in both 1251 and 866 is refused until --encoding says\n"
     "which; --encoding utf-8|cp1251|cp866|utf-16le|utf-16be forces one), and the tool says how\n"
     "it read the file.\n"
     "\n"
     "  --parts N   what to write of each entry: 1 the main record, 2 the information lines,\n"
     "              3 both; default 1. The total weight is never sent. With 2 the label format\n"
     "              is read first: an information line beyond what it allows is an error.\n"
     "\n"
     "Required columns (named in any case, in English or as Номер, Вид, Группа, Код, Цена, Тара,\n"
     "СрокГодности, Наименование1, Наименование2, Информация1..Информация12, ИтоговыйВес):\n"
     "number (1..999, each once), kind (0..255), group (0..255), code\n"
     "(0..16777215), price (0..167772.15, at most two decimals, '.' or ','), tare (0..65535),\n"
     "shelf_life (empty, 0..65535, or a date dd.mm.yyyy of the years 2000..2255), name1 and\n"
     "name2 (at most 24 characters). Optional: info1..info12 (at most 48 characters) and total\n"
     "(ignored). Texts hold Latin and Cyrillic letters, digits and the signs of code page 866\n"
     "that code page 1251 also has; any other character is an error.\n",
     "Запуск: scalectl [параметры] goods send ФАЙЛ.csv [--parts N]\n"
     "\n"
     "Записывает на весы каждую строку ФАЙЛ.csv как товар (это файл, который делает goods receive).\n"
     "Сначала проверяются все строки; если хоть одна неверна, ошибки называют её строку и столбец,\n"
     "и не отправляется ничего (код 6). Файл может быть сохранён в Excel как \"CSV\" (кодовая\n"
     "страница 1251, ';'), \"CSV UTF-8\", \"CSV (MS-DOS)\" (кодовая страница 866), \"Текстовые\n"
     "файлы (с разделителями табуляции)\" или \"Текст Юникод\": разделитель (',', ';' или\n"
     "табуляция) берётся из строки заголовка, кодировка — по байтам, одна на весь файл (строка в\n"
     "другой кодировке — ошибка; файл, буквы которого читаются по-русски и в 1251, и в 866, не\n"
     "принимается, пока --encoding не скажет, какая из них; --encoding\n"
     "utf-8|cp1251|cp866|utf-16le|utf-16be задаёт её явно), и программа пишет, как прочитала файл.\n"
     "\n"
     "  --parts N   что записывать у каждого товара: 1 основная запись, 2 информационные строки,\n"
     "              3 и то и другое; по умолчанию 1. Итоговый вес не отправляется никогда. С 2\n"
     "              сначала читается формат этикетки: информационная строка сверх допустимого им —\n"
     "              ошибка.\n"
     "\n"
     "Обязательные столбцы (в любом регистре, по-английски или как Номер, Вид, Группа, Код, Цена,\n"
     "Тара, СрокГодности, Наименование1, Наименование2, Информация1..Информация12, ИтоговыйВес):\n"
     "number (1..999, каждый один раз), kind (0..255), group (0..255), code (0..16777215),\n"
     "price (0..167772.15, не больше двух знаков после '.' или ','), tare (0..65535),\n"
     "shelf_life (пусто, 0..65535 или дата дд.мм.гггг 2000..2255 годов), name1 и name2 (не\n"
     "длиннее 24 символов). Необязательные: info1..info12 (не длиннее 48 символов) и total\n"
     "(не используется). В текстах допустимы латинские и русские буквы, цифры и те знаки\n"
     "кодовой страницы 866, которые есть и в 1251; любой другой символ — ошибка.\n"},
    {TText::HelpSendMore,
     "\n"
     "  --from NUMBER  send the rows of the file from the row of goods NUMBER on. A send that\n"
     "              stops says which entries reached the scale whole, which one was cut and\n"
     "              which were not sent (the scale then holds a mix of new and old entries), and\n"
     "              gives the command that resumes it. Ctrl-C stops the send between two\n"
     "              entries (the one going out goes whole; none is cut) and prints the same\n"
     "              command (exit code 13); a second Ctrl-C stops at once.\n",
     "\n"
     "  --from НОМЕР  отправить строки файла начиная со строки товара НОМЕР. Прерванная отправка\n"
     "              сообщает, какие записи дошли до весов целиком, какая оборвалась и какие не\n"
     "              отправлены (на весах тогда смесь новых и старых записей), и даёт команду,\n"
     "              которая её продолжит. Ctrl-C останавливает отправку между записями (та,\n"
     "              что идёт, уходит целиком; оборванных нет) и печатает ту же команду (код 13);\n"
     "              второе Ctrl-C останавливает сразу.\n"},
    {TText::HelpPorts,
     "Usage: scalectl ports\n"
     "\n"
     "Lists the COM ports this machine has: for each, whether it opens now (or another program\n"
     "holds it) and what the system says it is (a USB-serial adapter's name where Windows has\n"
     "one; under Wine, the Linux device the port is linked to). Opening a port for the check\n"
     "sends nothing on the line.\n",
     "Запуск: scalectl ports\n"
     "\n"
     "Показывает COM-порты этого компьютера: для каждого — открывается ли он сейчас (или его\n"
     "занимает другая программа) и что о нём сообщает система (имя USB-адаптера, если Windows\n"
     "его знает; под Wine — устройство Linux, с которым связан порт). При проверке порт\n"
     "открывается, но на линию ничего не отправляется.\n"},
    {TText::HelpScan,
     "Usage: scalectl [--port N] scan [--scales A-B]\n"
     "\n"
     "Asks every scale number A..B (default 1-32) on the port for its weight and lists those\n"
     "that answer, each with its weight. A number that stays silent costs the component's\n"
     "800 ms silence limit, so 32 numbers take about half a minute; a progress line shows how\n"
     "far it is. Exit code 5 when no number answered.\n",
     "Запуск: scalectl [--port N] scan [--scales A-B]\n"
     "\n"
     "Запрашивает вес у весов с каждым номером A..B (по умолчанию 1-32) на порту и показывает\n"
     "те, что ответили, с их весом. Молчащий номер стоит 800 мс — предела ожидания компоненты,\n"
     "так что 32 номера занимают около полуминуты; строка хода показывает, сколько пройдено.\n"
     "Код завершения 5, если не ответил ни один номер.\n"},
    {TText::HelpCauses,
     "What a failure message says, and what to check (the exit code in brackets):\n"
     "\n"
     "  the scale did not answer its address [5]\n"
     "      the scale's number (--scale; scalectl scan lists the numbers that answer), that\n"
     "      the scale is on, the cable, the COM number (scalectl ports)\n"
     "  it answered its address but not the command [5]\n"
     "      the scale's mode (a menu open on the scale); whether the model knows the command\n"
     "  it did not answer the goods header [5]\n"
     "      the goods number: the scale may not hold numbers that high\n"
     "  it sent none of the record, or did not end the exchange [5]\n"
     "      the scale's state; repeat the operation\n"
     "  it answered 0x55 where it acknowledges with 0x77 (any wrong byte) [9]\n"
     "      another device on the line, or a speed other than 9600 baud on the scale\n"
     "  the record was cut after N of M bytes [10]\n"
     "      a loose cable or connector, a scale switched off, noise on the line\n"
     "  COMn vanished during the exchange, or writing to it failed [11]\n"
     "      the USB-serial adapter: pulled, or its driver failed (scalectl ports)\n"
     "  COMn could not be opened: the system has no such port [4]\n"
     "      the COM number (scalectl ports lists the ports there are)\n"
     "  COMn could not be opened: another program holds it [8]\n"
     "      close the other program (a terminal, another scale program, 1C:Enterprise)\n"
     "  rfc2217://HOST:PORT could not be opened: no connection to the server [4]\n"
     "      the server's address and port, that it is on and reachable, its accepter\n"
     "      (ser2net: accepter: telnet(rfc2217),tcp,PORT)\n"
     "  ...: the server took the connection and dropped it [4]\n"
     "      another program connected to that port of it (one at a time); its serial device\n"
     "  ...: the server took the connection but does not speak RFC 2217 [4]\n"
     "      the accepter is telnet(rfc2217), not tcp or telnet; its serial device opens\n"
     "      (connector: serialdev,/dev/ttyUSB0,9600n81,local); chardelay: false for full speed\n"
     "  the connection to the server was lost during the exchange [11]\n"
     "      the server stopped or restarted, or the network failed; run the command again\n"
     "  ...; the port also reported framing errors, parity errors or overruns\n"
     "      the speed on both sides, the cable, interference\n"
     "\n"
     "A goods send that stops names the entries that reached the scale whole, the one that was\n"
     "cut and those not sent: the scale then holds a mix of new and old entries. Mend the\n"
     "cause and resume with the command the message gives (goods send FILE --from NUMBER).\n"
     "--trace FILE shows every byte of the exchanges with its time, as the protocol describes\n"
     "them: the address with mark parity, everything else the host sends with space parity.\n",
     "Что говорит сообщение об отказе и что проверить (в скобках — код завершения):\n"
     "\n"
     "  весы не ответили на свой адрес [5]\n"
     "      номер весов (--scale; scalectl scan покажет номера, которые отвечают), что весы\n"
     "      включены, кабель, номер COM-порта (scalectl ports)\n"
     "  весы ответили на адрес, но не на команду [5]\n"
     "      режим весов (на весах открыто меню); знает ли эта модель команду\n"
     "  весы не ответили на заголовок товара [5]\n"
     "      номер товара: весы могут не хранить таких больших номеров\n"
     "  весы не прислали ни байта записи или не завершили обмен [5]\n"
     "      состояние весов; повторите операцию\n"
     "  весы ответили 0x55 там, где подтверждают байтом 0x77 (любой неверный байт) [9]\n"
     "      другое устройство на линии или скорость на весах не 9600 бод\n"
     "  запись оборвалась после N из M байт [10]\n"
     "      плохой контакт кабеля или разъёма, весы выключили, помехи на линии\n"
     "  COMn пропал во время обмена или запись в него не удалась [11]\n"
     "      USB-адаптер COM-порта: его вынули или отказал его драйвер (scalectl ports)\n"
     "  не удалось открыть COMn: в системе нет такого порта [4]\n"
     "      номер COM-порта (scalectl ports покажет, какие порты есть)\n"
     "  не удалось открыть COMn: его занимает другая программа [8]\n"
     "      закройте другую программу (терминал, другую программу для весов, 1С:Предприятие)\n"
     "  не удалось открыть rfc2217://ХОСТ:ПОРТ: нет соединения с сервером [4]\n"
     "      адрес и порт сервера, что он включён и доступен, его accepter\n"
     "      (ser2net: accepter: telnet(rfc2217),tcp,PORT)\n"
     "  ...: сервер принял соединение и разорвал его [4]\n"
     "      к этому порту сервера подключена другая программа (одна за раз); его устройство\n"
     "  ...: сервер принял соединение, но не говорит по RFC 2217 [4]\n"
     "      accepter — telnet(rfc2217), а не tcp или telnet; его устройство открывается\n"
     "      (connector: serialdev,/dev/ttyUSB0,9600n81,local); chardelay: false — полная скорость\n"
     "  соединение с сервером потеряно во время обмена [11]\n"
     "      сервер остановился или перезапустился, или отказала сеть; повторите команду\n"
     "  ...; порт также сообщил: ошибки кадра, ошибки чётности или переполнения\n"
     "      скорость с обеих сторон, кабель, помехи\n"
     "\n"
     "Прерванная отправка товаров называет записи, дошедшие до весов целиком, оборвавшуюся\n"
     "и неотправленные: на весах тогда смесь новых и старых записей. Устраните причину и\n"
     "продолжите командой из сообщения (goods send ФАЙЛ --from НОМЕР).\n"
     "--trace ФАЙЛ показывает каждый байт обменов с его временем так, как их описывает протокол:\n"
     "адрес с чётностью mark, всё остальное, что шлёт компьютер, — с чётностью space.\n"},
};

// Counts the rows from the array itself, so adding or removing one needs no change here. The
// division works only where the array's full type is known, which is after its initializer in this
// file; through a pointer or a declaration without a size it could not be computed. It also has to
// stay below the table for that reason.
const size_t TextTableSize = sizeof TextTable / sizeof TextTable[0];
