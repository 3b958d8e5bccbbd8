<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>KorvaneStrings</name>
    <message>
        <source>An error has occurred attempting to parse the electronic
data sheet for the destination parameter set</source>
        <comment>2</comment>
        <translation>Beim Einlesen des elektronischen Datenblatts
für den Ziel-Parametersatz ist ein Fehler aufgetreten</translation>
    </message>
    <message>
        <source>The requested electronic data sheet has become corrupt.
Would you like Korvane to remove this file from your system?</source>
        <comment>3</comment>
        <translation>Das angeforderte elektronische Datenblatt ist beschädigt.
Soll Korvane diese Datei von Ihrem System entfernen?</translation>
    </message>
    <message>
        <source>This file is currently in use
and so cannot be removed</source>
        <comment>5</comment>
        <translation>Diese Datei wird zurzeit verwendet
und kann daher nicht entfernt werden</translation>
    </message>
    <message>
        <source>The files below are not valid electronic data sheet files.</source>
        <comment>6</comment>
        <translation>Die folgenden Dateien sind keine gültigen elektronischen Datenblätter.</translation>
    </message>
    <message>
        <source>A file error has ocurred.
The file X
cannot be removed.</source>
        <comment>7</comment>
        <translation>Ein Dateifehler ist aufgetreten.
Die Datei X
kann nicht entfernt werden.</translation>
    </message>
    <message>
        <source>Cannot open EDS report file</source>
        <comment>8</comment>
        <translation>EDS-Berichtsdatei kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Korvane has encountered one or more invalid EDS files.
These files cannot be used by Korvane. 
Would you like these files removed from your system?</source>
        <comment>9</comment>
        <translation>Korvane hat eine oder mehrere ungültige EDS-Dateien gefunden.
Diese Dateien können von Korvane nicht verwendet werden. 
Sollen diese Dateien von Ihrem System entfernt werden?</translation>
    </message>
    <message>
        <source>All Electronic data sheet files were
found to be valid and consistent.</source>
        <comment>10</comment>
        <translation>Alle elektronischen Datenblätter wurden
als gültig und konsistent befunden.</translation>
    </message>
    <message>
        <source>Korvane Message</source>
        <comment>11</comment>
        <translation>Korvane-Meldung</translation>
    </message>
    <message>
        <source>Not Connected</source>
        <comment>12</comment>
        <translation>Nicht verbunden</translation>
    </message>
    <message>
        <source>
Untitled
Parameter File
Korvane Parameter File(*.kpf)
.kpf
KorvaneParamFile
Korvane Parameter File</source>
        <comment>16</comment>
        <translation>
Unbenannt
Parameterdatei
Korvane-Parameterdatei(*.kpf)
.kpf
KorvaneParamFile
Korvane-Parameterdatei</translation>
    </message>
    <message>
        <source>Properties</source>
        <comment>1109</comment>
        <translation>Eigenschaften</translation>
    </message>
    <message>
        <source>Drive &amp;Parameters	F6</source>
        <comment>32772</comment>
        <translation>Antriebs&amp;parameter	F6</translation>
    </message>
    <message>
        <source>Drive &amp;Status	F7</source>
        <comment>32773</comment>
        <translation>Antriebs&amp;status	F7</translation>
    </message>
    <message>
        <source>The file X
can no longer be found.</source>
        <comment>32774</comment>
        <translation>Die Datei X
ist nicht mehr vorhanden.</translation>
    </message>
    <message>
        <source>Activate the Monitor window</source>
        <comment>32775</comment>
        <translation>Monitorfenster aktivieren</translation>
    </message>
    <message>
        <source>Close the active parameter file 
Close</source>
        <comment>32776</comment>
        <translation>Aktive Parameterdatei schließen 
Schließen</translation>
    </message>
    <message>
        <source>&amp;Groups</source>
        <comment>32777</comment>
        <translation>&amp;Gruppen</translation>
    </message>
    <message>
        <source>Create a new parameter list
New</source>
        <comment>32778</comment>
        <translation>Neue Parameterliste erstellen
Neu</translation>
    </message>
    <message>
        <source>Open an existing parameter list
Open</source>
        <comment>32779</comment>
        <translation>Vorhandene Parameterliste öffnen
Öffnen</translation>
    </message>
    <message>
        <source>Save the current parameter list to a file
Save</source>
        <comment>32780</comment>
        <translation>Aktuelle Parameterliste in einer Datei speichern
Speichern</translation>
    </message>
    <message>
        <source>Save the active parameter document with a new name
Save As</source>
        <comment>32781</comment>
        <translation>Aktives Parameterdokument unter neuem Namen speichern
Speichern unter</translation>
    </message>
    <message>
        <source>Display an editable properties dialog for the current parameter file
Drive Info</source>
        <comment>32782</comment>
        <translation>Bearbeitbare Eigenschaften der aktuellen Parameterdatei anzeigen
Antriebsinfo</translation>
    </message>
    <message>
        <source>Convert the current parameter file to one, which supports a different drive
Convert</source>
        <comment>32783</comment>
        <translation>Aktuelle Parameterdatei für einen anderen Antrieb konvertieren
Konvertieren</translation>
    </message>
    <message>
        <source>Communications tasks are in progress
Do you want to abort these tasks?</source>
        <comment>32784</comment>
        <translation>Kommunikationsvorgänge laufen noch
Möchten Sie diese Vorgänge abbrechen?</translation>
    </message>
    <message>
        <source>Are you sure you want this file removed?
If you answer yes then the file will be removed
when the EDS maintenance tool is exited.</source>
        <comment>32785</comment>
        <translation>Soll diese Datei wirklich entfernt werden?
Wenn Sie mit Ja antworten, wird die Datei beim
Beenden der EDS-Verwaltung entfernt.</translation>
    </message>
    <message>
        <source>The requested files will be added when
the EDS maintenance tool is exited.
Would you like Korvane to remove the
source files at that time?</source>
        <comment>32786</comment>
        <translation>Die gewählten Dateien werden beim Beenden
der EDS-Verwaltung hinzugefügt.
Soll Korvane dabei die
Quelldateien entfernen?</translation>
    </message>
    <message>
        <source>&amp;Copy	Ctrl+C</source>
        <comment>32788</comment>
        <translation>&amp;Kopieren	Ctrl+C</translation>
    </message>
    <message>
        <source>S&amp;elected Default</source>
        <comment>32789</comment>
        <translation>Auswahl auf Standard&amp;wert</translation>
    </message>
    <message>
        <source>Set up print options
Print Options</source>
        <comment>32790</comment>
        <translation>Druckoptionen einstellen
Druckoptionen</translation>
    </message>
    <message>
        <source>Send all parameter values to the drive
All To Drive</source>
        <comment>32791</comment>
        <translation>Alle Parameterwerte zum Antrieb senden
Alle zum Antrieb</translation>
    </message>
    <message>
        <source>Receive all parameter values from the drive
All From Drive</source>
        <comment>32792</comment>
        <translation>Alle Parameterwerte vom Antrieb lesen
Alle vom Antrieb</translation>
    </message>
    <message>
        <source>Stop all current communications operations
Stop Comms</source>
        <comment>32793</comment>
        <translation>Alle laufenden Kommunikationsvorgänge anhalten
Kommunikation stoppen</translation>
    </message>
    <message>
        <source>Selected T&amp;o Drive</source>
        <comment>32794</comment>
        <translation>Auswahl &amp;zum Antrieb</translation>
    </message>
    <message>
        <source>Selected F&amp;rom Drive</source>
        <comment>32795</comment>
        <translation>Auswahl &amp;vom Antrieb</translation>
    </message>
    <message>
        <source>Selected T&amp;o Drive</source>
        <comment>32797</comment>
        <translation>Auswahl &amp;zum Antrieb</translation>
    </message>
    <message>
        <source>Selected F&amp;rom Drive</source>
        <comment>32798</comment>
        <translation>Auswahl &amp;vom Antrieb</translation>
    </message>
    <message>
        <source>&amp;Options...</source>
        <comment>32799</comment>
        <translation>&amp;Optionen...</translation>
    </message>
    <message>
        <source>&amp;EDS Maintenance...</source>
        <comment>32800</comment>
        <translation>&amp;EDS-Verwaltung...</translation>
    </message>
    <message>
        <source>St&amp;art	F9</source>
        <comment>32808</comment>
        <translation>&amp;Start	F9</translation>
    </message>
    <message>
        <source>St&amp;op	F10</source>
        <comment>32809</comment>
        <translation>Sto&amp;pp	F10</translation>
    </message>
    <message>
        <source>&amp;Speed Mode	F11</source>
        <comment>32810</comment>
        <translation>&amp;Drehzahlmodus	F11</translation>
    </message>
    <message>
        <source>&amp;Torque Mode	F12</source>
        <comment>32811</comment>
        <translation>Dreh&amp;momentmodus	F12</translation>
    </message>
    <message>
        <source>&amp;Properties</source>
        <comment>32817</comment>
        <translation>&amp;Eigenschaften</translation>
    </message>
    <message>
        <source>&amp;Properties</source>
        <comment>32818</comment>
        <translation>&amp;Eigenschaften</translation>
    </message>
    <message>
        <source>Never</source>
        <comment>32819</comment>
        <translation>Nie</translation>
    </message>
    <message>
        <source>Last KPE update :</source>
        <comment>32820</comment>
        <translation>Letzte KPE-Aktualisierung :</translation>
    </message>
    <message>
        <source>Set all parameteres to their default values
All Default</source>
        <comment>32821</comment>
        <translation>Alle Parameter auf ihre Standardwerte setzen
Alle auf Standard</translation>
    </message>
    <message>
        <source>Activate the Drive Connections window
Connections window</source>
        <comment>32822</comment>
        <translation>Fenster für die Antriebsverbindung aktivieren
Verbindungsfenster</translation>
    </message>
    <message>
        <source>There is currently no parameter file open.
Korvane can create a new file, filled with 
default values to support the connected drive.</source>
        <comment>50000</comment>
        <translation>Zurzeit ist keine Parameterdatei geöffnet.
Korvane kann eine neue, mit Standardwerten 
gefüllte Datei für den angeschlossenen Antrieb erstellen.</translation>
    </message>
    <message>
        <source>One of Korvane&apos;s electronic data sheets has become corrupt.
Korvane can therefore, not perform the requested operation.
</source>
        <comment>50001</comment>
        <translation>Eines der elektronischen Datenblätter von Korvane ist beschädigt.
Korvane kann den angeforderten Vorgang daher nicht ausführen.
</translation>
    </message>
    <message>
        <source>Software Version</source>
        <comment>50002</comment>
        <translation>Softwareversion</translation>
    </message>
    <message>
        <source>Korvane Parameter files</source>
        <comment>50003</comment>
        <translation>Korvane-Parameterdateien</translation>
    </message>
    <message>
        <source>The requested file is not a valid parameter file</source>
        <comment>50005</comment>
        <translation>Die angeforderte Datei ist keine gültige Parameterdatei</translation>
    </message>
    <message>
        <source>The requested parameter file was created
using an electronic data sheet file that cannot
be found on this system.

Please contact your drive supplier and request an
EDS for the following drive:
</source>
        <comment>50006</comment>
        <translation>Die angeforderte Parameterdatei wurde mit einem
elektronischen Datenblatt erstellt, das auf diesem
System nicht vorhanden ist.

Bitte wenden Sie sich an Ihren Antriebslieferanten und fordern Sie
ein EDS für folgenden Antrieb an:
</translation>
    </message>
    <message>
        <source>The requested parameter file or the electronic 
data sheet which supports it is corrupted.</source>
        <comment>50007</comment>
        <translation>Die angeforderte Parameterdatei oder das zugehörige 
elektronische Datenblatt ist beschädigt.</translation>
    </message>
    <message>
        <source>Korvane</source>
        <comment>50008</comment>
        <translation>Korvane</translation>
    </message>
    <message>
        <source>A file error has occurred</source>
        <comment>50009</comment>
        <translation>Ein Dateifehler ist aufgetreten</translation>
    </message>
    <message>
        <source>&amp;All Parameters</source>
        <comment>50010</comment>
        <translation>&amp;Alle Parameter</translation>
    </message>
    <message>
        <source>Default = </source>
        <comment>50011</comment>
        <translation>Standard = </translation>
    </message>
    <message>
        <source>Range = </source>
        <comment>50013</comment>
        <translation>Bereich = </translation>
    </message>
    <message>
        <source>Save changes to parameter file?</source>
        <comment>50015</comment>
        <translation>Änderungen an der Parameterdatei speichern?</translation>
    </message>
    <message>
        <source>Minimum and maximum values are indicated in the status bar.
You will note that the number entered is out of range for the
specified parameter

The parameter will be reset to its previous value.</source>
        <comment>50016</comment>
        <translation>Minimal- und Maximalwert werden in der Statusleiste angezeigt.
Der eingegebene Wert liegt außerhalb des Bereichs für den
angegebenen Parameter.

Der Parameter wird auf seinen vorherigen Wert zurückgesetzt.</translation>
    </message>
    <message>
        <source>Print All Parameters||Print Modified Parameters||Print Modifiable Screen List Parameters</source>
        <comment>50017</comment>
        <translation>Alle Parameter drucken||Geänderte Parameter drucken||Änderbare Parameter der Displayliste drucken</translation>
    </message>
    <message>
        <source>||</source>
        <comment>50018</comment>
        <translation>||</translation>
    </message>
    <message>
        <source>Page</source>
        <comment>50019</comment>
        <translation>Seite</translation>
    </message>
    <message>
        <source>Of</source>
        <comment>50020</comment>
        <translation>von</translation>
    </message>
    <message>
        <source>Serial Number:</source>
        <comment>50021</comment>
        <translation>Seriennummer:</translation>
    </message>
    <message>
        <source>Location:</source>
        <comment>50022</comment>
        <translation>Standort:</translation>
    </message>
    <message>
        <source>Comments:</source>
        <comment>50023</comment>
        <translation>Kommentare:</translation>
    </message>
    <message>
        <source>Parameter Values:</source>
        <comment>50024</comment>
        <translation>Parameterwerte:</translation>
    </message>
    <message>
        <source>None||Odd||Even</source>
        <comment>50025</comment>
        <translation>Keine||Ungerade||Gerade</translation>
    </message>
    <message>
        <source>||</source>
        <comment>50026</comment>
        <translation>||</translation>
    </message>
    <message>
        <source>1200||2400||4800||9600||56000</source>
        <comment>50027</comment>
        <translation>1200||2400||4800||9600||56000</translation>
    </message>
    <message>
        <source>No drive could be found at that address</source>
        <comment>50028</comment>
        <translation>Unter dieser Adresse wurde kein Antrieb gefunden</translation>
    </message>
    <message>
        <source>The drive for which the currently open parameter file was created,
and the drive which Korvane is connected to are of different types.
would you like Korvane to create a new file to support the connected drive?</source>
        <comment>50030</comment>
        <translation>Der Antrieb, für den die geöffnete Parameterdatei erstellt wurde,
und der Antrieb, mit dem Korvane verbunden ist, sind von unterschiedlichem Typ.
Soll Korvane eine neue Datei für den angeschlossenen Antrieb erstellen?</translation>
    </message>
    <message>
        <source>SW</source>
        <comment>50032</comment>
        <translation>SW</translation>
    </message>
    <message>
        <source>Comms Error -1 - Drive no longer responding
while trying to access parameter - </source>
        <comment>50037</comment>
        <translation>Kommunikationsfehler -1 - Antrieb antwortet nicht mehr
beim Zugriff auf Parameter - </translation>
    </message>
    <message>
        <source>Comms Error - A communications error has occurred
attempting to access the parameter -</source>
        <comment>50038</comment>
        <translation>Kommunikationsfehler - Beim Zugriff auf den Parameter ist ein
Kommunikationsfehler aufgetreten -</translation>
    </message>
    <message>
        <source>Failed to open Comms Channel</source>
        <comment>50039</comment>
        <translation>Kommunikationskanal konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Text Files</source>
        <comment>50040</comment>
        <translation>Textdateien</translation>
    </message>
    <message>
        <source>The selected parameter is read-only.
Read-only parameters may not be edited.</source>
        <comment>50041</comment>
        <translation>Der gewählte Parameter ist schreibgeschützt.
Schreibgeschützte Parameter können nicht bearbeitet werden.</translation>
    </message>
    <message>
        <source>Korvane does not allow editing of 
multiple parameters simultaneously.</source>
        <comment>50042</comment>
        <translation>Korvane erlaubt nicht das gleichzeitige 
Bearbeiten mehrerer Parameter.</translation>
    </message>
    <message>
        <source>Electronic data sheet files</source>
        <comment>50044</comment>
        <translation>Elektronische Datenblätter</translation>
    </message>
    <message>
        <source>One or more out of date electronic data sheet 
files have been found on this system.
These files are not needed by Korvane.
Would you like these files removed?</source>
        <comment>50045</comment>
        <translation>Auf diesem System wurden ein oder mehrere veraltete 
elektronische Datenblätter gefunden.
Korvane benötigt diese Dateien nicht.
Sollen diese Dateien entfernt werden?</translation>
    </message>
    <message>
        <source>Information</source>
        <comment>50046</comment>
        <translation>Information</translation>
    </message>
    <message>
        <source>A report will be generated when the 
EDS maintenance tool is exited</source>
        <comment>50047</comment>
        <translation>Beim Beenden der EDS-Verwaltung 
wird ein Bericht erstellt</translation>
    </message>
    <message>
        <source>Don&apos;t Show this message again</source>
        <comment>50048</comment>
        <translation>Diese Meldung nicht mehr anzeigen</translation>
    </message>
    <message>
        <source>Always create a new, default filled, file.</source>
        <comment>50049</comment>
        <translation>Immer eine neue, mit Standardwerten gefüllte Datei erstellen.</translation>
    </message>
    <message>
        <source>Check that all cable connections are secure 
and that the drive is not running and try again.</source>
        <comment>50050</comment>
        <translation>Prüfen Sie, ob alle Kabelverbindungen fest sitzen 
und der Antrieb nicht läuft, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>This version of Korvane does not support all of
the electronic data sheets resident on this machine
Please contact your drive supplier and enquire
about a newer version of Korvane.</source>
        <comment>50051</comment>
        <translation>Diese Version von Korvane unterstützt nicht alle
auf diesem Rechner installierten elektronischen Datenblätter.
Bitte wenden Sie sich an Ihren Antriebslieferanten und fragen Sie
nach einer neueren Version von Korvane.</translation>
    </message>
    <message>
        <source>The requested parameter file is not
supported by this version of Korvane.
Please contact your drive supplier and
enquire about a newer version of Korvane.</source>
        <comment>50052</comment>
        <translation>Die angeforderte Parameterdatei wird von
dieser Version von Korvane nicht unterstützt.
Bitte wenden Sie sich an Ihren Antriebslieferanten und
fragen Sie nach einer neueren Version von Korvane.</translation>
    </message>
    <message>
        <source>R/W</source>
        <comment>50053</comment>
        <translation>L/S</translation>
    </message>
    <message>
        <source>Screen</source>
        <comment>50054</comment>
        <translation>Anzeige</translation>
    </message>
    <message>
        <source>Description</source>
        <comment>50055</comment>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Value</source>
        <comment>50056</comment>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Unit</source>
        <comment>50057</comment>
        <translation>Einheit</translation>
    </message>
    <message>
        <source>There is currently no drive connection.
Would you like to connect to a drive?</source>
        <comment>50058</comment>
        <translation>Zurzeit besteht keine Verbindung zu einem Antrieb.
Möchten Sie eine Verbindung zu einem Antrieb herstellen?</translation>
    </message>
    <message>
        <source>Error</source>
        <comment>50059</comment>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Warning</source>
        <comment>50060</comment>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>** LIMP MODE **</source>
        <comment>50061</comment>
        <translation>** NOTLAUFBETRIEB **</translation>
    </message>
    <message>
        <source>Korvane was unable to locate
any electronic data sheet information.
The performance of this product will be
severely limited unless steps are taken
to remedy this situation.</source>
        <comment>50062</comment>
        <translation>Korvane konnte keine Informationen aus
elektronischen Datenblättern finden.
Die Funktion dieses Produkts bleibt stark
eingeschränkt, solange keine Maßnahmen
zur Behebung ergriffen werden.</translation>
    </message>
    <message>
        <source>Motor Manufacturer</source>
        <comment>50063</comment>
        <translation>Motorhersteller</translation>
    </message>
    <message>
        <source>Motor Model</source>
        <comment>50064</comment>
        <translation>Motormodell</translation>
    </message>
    <message>
        <source>Motor Wiring</source>
        <comment>50065</comment>
        <translation>Motorschaltung</translation>
    </message>
    <message>
        <source>Could not open file for writing</source>
        <comment>50066</comment>
        <translation>Datei konnte nicht zum Schreiben geöffnet werden</translation>
    </message>
    <message>
        <source>A file error has occurred 
while trying to save the file.</source>
        <comment>50067</comment>
        <translation>Beim Speichern der Datei ist ein 
Dateifehler aufgetreten.</translation>
    </message>
    <message>
        <source>A file error occurred while parsing</source>
        <comment>50068</comment>
        <translation>Beim Einlesen ist ein Dateifehler aufgetreten</translation>
    </message>
    <message>
        <source>New Parameter File</source>
        <comment>50070</comment>
        <translation>Neue Parameterdatei</translation>
    </message>
    <message>
        <source>Convert Parameter File To...</source>
        <comment>50071</comment>
        <translation>Parameterdatei konvertieren in...</translation>
    </message>
    <message>
        <source>The requested file was created using an
electronic data sheet of a lower version
than can be found on this system.
Would you like to convert the file into a 
form acceptable for use on this system?</source>
        <comment>50073</comment>
        <translation>Die angeforderte Datei wurde mit einem
elektronischen Datenblatt niedrigerer Version
erstellt, als auf diesem System vorhanden ist.
Möchten Sie die Datei in eine auf diesem 
System verwendbare Form konvertieren?</translation>
    </message>
    <message>
        <source>Your preferred language is not supported in the
electronic data sheet for the drive being worked 
with in the TABNAME window. 
All parameter names, help texts, enumerations and 
units will be displayed in the TABNAME window 
in LANGNAME </source>
        <comment>50074</comment>
        <translation>Ihre bevorzugte Sprache wird vom elektronischen
Datenblatt des Antriebs, mit dem im Fenster TABNAME 
gearbeitet wird, nicht unterstützt. 
Alle Parameternamen, Hilfetexte, Aufzählungen und 
Einheiten werden im Fenster TABNAME 
auf LANGNAME angezeigt </translation>
    </message>
    <message>
        <source>model size and/or software version</source>
        <comment>50075</comment>
        <translation>Baugröße und/oder Softwareversion</translation>
    </message>
    <message>
        <source>The File X
will replace an existing file that has a later 
EDS version number.

Are you sure that you want to replace this file?</source>
        <comment>50076</comment>
        <translation>Die Datei X
ersetzt eine vorhandene Datei mit einer höheren 
EDS-Versionsnummer.

Soll diese Datei wirklich ersetzt werden?</translation>
    </message>
    <message>
        <source>The requested file was created using an
electronic data sheet of a higher version
than can be found on this system.
It is advised that you contact your drive supplier
and enquire about the newer version EDS.

However, in the mean time, would you like 
to convert the parameter file into a form 
acceptable for use on this system.</source>
        <comment>50077</comment>
        <translation>Die angeforderte Datei wurde mit einem
elektronischen Datenblatt höherer Version
erstellt, als auf diesem System vorhanden ist.
Bitte wenden Sie sich an Ihren Antriebslieferanten
und fragen Sie nach dem neueren EDS.

Möchten Sie die Parameterdatei in der Zwischenzeit 
in eine auf diesem System verwendbare 
Form konvertieren?</translation>
    </message>
    <message>
        <source>.</source>
        <comment>50078</comment>
        <translation>,</translation>
    </message>
    <message>
        <source>English</source>
        <comment>50079</comment>
        <translation>Englisch</translation>
    </message>
    <message>
        <source>Spanish</source>
        <comment>50080</comment>
        <translation>Spanisch</translation>
    </message>
    <message>
        <source>German</source>
        <comment>50081</comment>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>Motor</source>
        <comment>50082</comment>
        <translation>Motor</translation>
    </message>
    <message>
        <source>Keyboard</source>
        <comment>50083</comment>
        <translation>Bedienteil</translation>
    </message>
    <message>
        <source>Speed</source>
        <comment>50084</comment>
        <translation>Drehzahl</translation>
    </message>
    <message>
        <source>Torque</source>
        <comment>50085</comment>
        <translation>Drehmoment</translation>
    </message>
    <message>
        <source>Status</source>
        <comment>50086</comment>
        <translation>Status</translation>
    </message>
    <message>
        <source>Parameters</source>
        <comment>50087</comment>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>Comms Error</source>
        <comment>50088</comment>
        <translation>Kommunikationsfehler</translation>
    </message>
    <message>
        <source>An unrecognised enumeration value has been encountered.
Please contact Zentrik Electronics about this problem.
Parameter = PARAMNAME
Enumeration number =  ENUMNUM</source>
        <comment>50090</comment>
        <translation>Ein unbekannter Aufzählungswert wurde gefunden.
Bitte wenden Sie sich wegen dieses Problems an Zentrik Electronics.
Parameter = PARAMNAME
Aufzählungsnummer =  ENUMNUM</translation>
    </message>
    <message>
        <source>Cannot find the string X</source>
        <comment>50091</comment>
        <translation>Die Zeichenfolge X wurde nicht gefunden</translation>
    </message>
    <message>
        <source>Speed Mode</source>
        <comment>50092</comment>
        <translation>Drehzahlmodus</translation>
    </message>
    <message>
        <source>Torque Mode</source>
        <comment>50093</comment>
        <translation>Drehmomentmodus</translation>
    </message>
    <message>
        <source>Korvane will now exit so that 
this setting can take effect.</source>
        <comment>50095</comment>
        <translation>Korvane wird jetzt beendet, damit 
diese Einstellung wirksam wird.</translation>
    </message>
    <message>
        <source>Error loading language specific DLL
All text will appear in English.
Please re-install Korvane.</source>
        <comment>50096</comment>
        <translation>Fehler beim Laden der Sprachbibliothek
Alle Texte werden auf Englisch angezeigt.
Bitte installieren Sie Korvane neu.</translation>
    </message>
    <message>
        <source>You are about to overwrite all parameter values on the connected drive.
Are you sure you want to do that?</source>
        <comment>50097</comment>
        <translation>Sie sind dabei, alle Parameterwerte im angeschlossenen Antrieb zu überschreiben.
Möchten Sie das wirklich tun?</translation>
    </message>
    <message>
        <source>Distributed by</source>
        <comment>50098</comment>
        <translation>Vertrieb durch</translation>
    </message>
    <message>
        <source>READ-WRITE</source>
        <comment>50101</comment>
        <translation>LESEN-SCHREIBEN</translation>
    </message>
    <message>
        <source>READ-ONLY</source>
        <comment>50102</comment>
        <translation>NUR LESEN</translation>
    </message>
    <message>
        <source>WRITE-ONLY</source>
        <comment>50103</comment>
        <translation>NUR SCHREIBEN</translation>
    </message>
    <message>
        <source>CONSTANT</source>
        <comment>50105</comment>
        <translation>KONSTANTE</translation>
    </message>
    <message>
        <source>Special Values:</source>
        <comment>50107</comment>
        <translation>Sonderwerte:</translation>
    </message>
    <message>
        <source>Enumerations:</source>
        <comment>50109</comment>
        <translation>Aufzählungen:</translation>
    </message>
    <message>
        <source>Modified</source>
        <comment>50113</comment>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>Copy Shor&amp;tcut</source>
        <comment>50114</comment>
        <translation>Verknüpfung &amp;kopieren</translation>
    </message>
    <message>
        <source>Application</source>
        <comment>50115</comment>
        <translation>Anwendung</translation>
    </message>
    <message>
        <source>Created</source>
        <comment>50117</comment>
        <translation>Erstellt</translation>
    </message>
    <message>
        <source>P&amp;roperties</source>
        <comment>50118</comment>
        <translation>&amp;Eigenschaften</translation>
    </message>
    <message>
        <source>Language DLL</source>
        <comment>50119</comment>
        <translation>Sprachbibliothek</translation>
    </message>
    <message>
        <source>Add to &amp;Favorites</source>
        <comment>50120</comment>
        <translation>Zu &amp;Favoriten hinzufügen</translation>
    </message>
    <message>
        <source>Add to &amp;Desktop</source>
        <comment>50121</comment>
        <translation>Zum &amp;Desktop hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <comment>50122</comment>
        <translation>&amp;Öffnen</translation>
    </message>
    <message>
        <source>Korvane was closed by the system while the parameter file
%1
had unsaved changes. They were kept in the recovery copy
%2
Would you like to open the recovery copy now?</source>
        <comment>51000</comment>
        <translation>Korvane wurde vom System beendet, während die Parameterdatei
%1
ungespeicherte Änderungen hatte. Sie wurden in der Wiederherstellungskopie
%2
aufbewahrt. Möchten Sie die Wiederherstellungskopie jetzt öffnen?</translation>
    </message>
    <message>
        <source>Untitled</source>
        <comment>51001</comment>
        <translation>Unbenannt</translation>
    </message>
    <message>
        <source>The drive address must be a number from 1 to 247.</source>
        <comment>51002</comment>
        <translation>Die Antriebsadresse muss eine Zahl von 1 bis 247 sein.</translation>
    </message>
    <message>
        <source>The port number must be a number from 1 to 65535.</source>
        <comment>51003</comment>
        <translation>Die Portnummer muss eine Zahl von 1 bis 65535 sein.</translation>
    </message>
    <message>
        <source>The baud rate must be a whole number, for example 9600 or 19200.</source>
        <comment>51004</comment>
        <translation>Die Baudrate muss eine ganze Zahl sein, zum Beispiel 9600 oder 19200.</translation>
    </message>
    <message>
        <source>Enter the IP address or the host name of the drive.</source>
        <comment>51005</comment>
        <translation>Geben Sie die IP-Adresse oder den Hostnamen des Antriebs ein.</translation>
    </message>
    <message>
        <source>The drive did not store these parameters; their new values will be lost when it is switched off:</source>
        <comment>51006</comment>
        <translation>Der Antrieb hat diese Parameter nicht gespeichert; ihre neuen Werte gehen beim Ausschalten verloren:</translation>
    </message>
    <message>
        <source>KB Free</source>
        <comment>51007</comment>
        <translation>KB frei</translation>
    </message>
    <message>
        <source>The drive at that address refused to identify itself:
exception %1 - %2</source>
        <comment>51008</comment>
        <translation>Der Antrieb unter dieser Adresse hat die Identifizierung abgelehnt:
Ausnahme %1 - %2</translation>
    </message>
    <message>
        <source>the drive does not support this request</source>
        <comment>51009</comment>
        <translation>der Antrieb unterstützt diese Anfrage nicht</translation>
    </message>
    <message>
        <source>the drive does not have the register asked for</source>
        <comment>51010</comment>
        <translation>der Antrieb hat das angefragte Register nicht</translation>
    </message>
    <message>
        <source>the drive does not accept the value sent</source>
        <comment>51011</comment>
        <translation>der Antrieb nimmt den gesendeten Wert nicht an</translation>
    </message>
    <message>
        <source>the drive reports a failure</source>
        <comment>51012</comment>
        <translation>der Antrieb meldet einen Fehler</translation>
    </message>
    <message>
        <source>the drive is busy; try again later</source>
        <comment>51013</comment>
        <translation>der Antrieb ist beschäftigt; versuchen Sie es später erneut</translation>
    </message>
    <message>
        <source>the drive refused the request</source>
        <comment>51014</comment>
        <translation>der Antrieb hat die Anfrage abgelehnt</translation>
    </message>
    <message>
        <source>line %d</source>
        <comment>51041</comment>
        <translation>Zeile %d</translation>
    </message>
    <message>
        <source>no such file</source>
        <comment>51042</comment>
        <translation>die Datei existiert nicht</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <comment>51043</comment>
        <translation>keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>larger than %d MB, the most this program reads</source>
        <comment>51044</comment>
        <translation>größer als %d MB; mehr liest dieses Programm nicht</translation>
    </message>
    <message>
        <source>the folder does not exist</source>
        <comment>51045</comment>
        <translation>der Ordner existiert nicht</translation>
    </message>
    <message>
        <source>the name is that of a folder</source>
        <comment>51046</comment>
        <translation>der Name gehört zu einem Ordner</translation>
    </message>
    <message>
        <source>the file already exists (another program made it meanwhile)</source>
        <comment>51047</comment>
        <translation>die Datei existiert bereits (ein anderes Programm hat sie inzwischen angelegt)</translation>
    </message>
    <message>
        <source>another program is writing the file; try again when it has finished</source>
        <comment>51048</comment>
        <translation>ein anderes Programm schreibt gerade diese Datei; versuchen Sie es erneut, wenn es fertig ist</translation>
    </message>
    <message>
        <source>the value of %s has %d characters; a number may have at most %d</source>
        <comment>51049</comment>
        <translation>der Wert von %s hat %d Zeichen; eine Zahl darf höchstens %d haben</translation>
    </message>
    <message>
        <source>Nothing has been written to the drive.
The open parameter file was made for another drive, so Korvane has opened a new file for the connected drive, filled with default values.
Enter the values you want in it, or open a file made for this drive, then send the values to the drive again.</source>
        <comment>51060</comment>
        <translation>Es wurde nichts zum Antrieb gesendet.
Die geöffnete Parameterdatei wurde für einen anderen Antrieb erstellt. Korvane hat daher für den angeschlossenen Antrieb eine neue, mit Standardwerten gefüllte Datei geöffnet.
Geben Sie darin die gewünschten Werte ein oder öffnen Sie eine Datei für diesen Antrieb und senden Sie die Werte dann erneut zum Antrieb.</translation>
    </message>
    <message>
        <source>Nothing has been written to the drive.
The open parameter file has been converted for the connected drive.
Check the converted values (File &gt; Conversion Report), then send them to the drive again.</source>
        <comment>51061</comment>
        <translation>Es wurde nichts zum Antrieb gesendet.
Die geöffnete Parameterdatei wurde für den angeschlossenen Antrieb konvertiert.
Prüfen Sie die konvertierten Werte (Datei &gt; Konvertierungsbericht) und senden Sie sie dann erneut zum Antrieb.</translation>
    </message>
    <message>
        <source>Choose a serial port from the list, or type the path of a serial device such as /dev/ttyUSB0.</source>
        <comment>51071</comment>
        <translation>Wählen Sie eine serielle Schnittstelle aus der Liste oder geben Sie den Pfad eines seriellen Geräts ein, zum Beispiel /dev/ttyUSB0.</translation>
    </message>
    <message>
        <source>The time-out must be a number of milliseconds from 10 to 60000.</source>
        <comment>51072</comment>
        <translation>Die Zeitüberschreitung muss eine Zahl von Millisekunden von 10 bis 60000 sein.</translation>
    </message>
    <message>
        <source>The retries must be a number from 0 to 15.</source>
        <comment>51073</comment>
        <translation>Die Wiederholungen müssen eine Zahl von 0 bis 15 sein.</translation>
    </message>
    <message>
        <source>Connection refused by %1</source>
        <comment>51074</comment>
        <translation>Verbindung von %1 abgelehnt</translation>
    </message>
    <message>
        <source>No route to host %1</source>
        <comment>51075</comment>
        <translation>Keine Route zum Host %1</translation>
    </message>
    <message>
        <source>No connection to %1 within %2 s</source>
        <comment>51076</comment>
        <translation>Keine Verbindung zu %1 innerhalb von %2 s</translation>
    </message>
    <message>
        <source>no answer from drive address %1 at %2 within %3 s</source>
        <comment>51077</comment>
        <translation>keine Antwort von Antriebsadresse %1 an %2 innerhalb von %3 s</translation>
    </message>
    <message>
        <source>no answer from the drive at %1 within %2 s</source>
        <comment>51078</comment>
        <translation>keine Antwort vom Antrieb an %1 innerhalb von %2 s</translation>
    </message>
    <message>
        <source>Could not connect to %1:
%2</source>
        <comment>51079</comment>
        <translation>Keine Verbindung zu %1 möglich:
%2</translation>
    </message>
    <message>
        <source>These parameters were not read: the connection to the drive cannot carry their values.</source>
        <comment>51150</comment>
        <translation>Diese Parameter wurden nicht gelesen: Die Verbindung zum Antrieb kann ihre Werte nicht übertragen.</translation>
    </message>
    <message>
        <source>These parameters were not written to the drive: the connection to the drive cannot carry their values.</source>
        <comment>51151</comment>
        <translation>Diese Parameter wurden nicht in den Antrieb geschrieben: Die Verbindung zum Antrieb kann ihre Werte nicht übertragen.</translation>
    </message>
    <message>
        <source>Meshlane carries 16-bit values only</source>
        <comment>51152</comment>
        <translation>Meshlane überträgt nur 16-Bit-Werte</translation>
    </message>
    <message>
        <source>no connection carries values of this data type</source>
        <comment>51153</comment>
        <translation>keine Verbindung überträgt Werte dieses Datentyps</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <comment>51800</comment>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>Read %1 parameters</source>
        <comment>51801</comment>
        <translation>%1 Parameter gelesen</translation>
    </message>
    <message>
        <source>Read %1 parameter</source>
        <comment>51802</comment>
        <translation>%1 Parameter gelesen</translation>
    </message>
    <message>
        <source>Wrote %1 parameters</source>
        <comment>51803</comment>
        <translation>%1 Parameter geschrieben</translation>
    </message>
    <message>
        <source>Wrote %1 parameter</source>
        <comment>51804</comment>
        <translation>%1 Parameter geschrieben</translation>
    </message>
    <message>
        <source>Compared %1 parameters</source>
        <comment>51805</comment>
        <translation>%1 Parameter verglichen</translation>
    </message>
    <message>
        <source>Compared %1 parameter</source>
        <comment>51806</comment>
        <translation>%1 Parameter verglichen</translation>
    </message>
    <message>
        <source>%1 not stored: %2</source>
        <comment>51807</comment>
        <translation>%1 nicht gespeichert: %2</translation>
    </message>
    <message>
        <source>stopped</source>
        <comment>51808</comment>
        <translation>abgebrochen</translation>
    </message>
    <message>
        <source>stopped at %1</source>
        <comment>51809</comment>
        <translation>abgebrochen bei %1</translation>
    </message>
    <message>
        <source>%1 differ</source>
        <comment>51810</comment>
        <translation>%1 abweichend</translation>
    </message>
    <message>
        <source>no differences</source>
        <comment>51811</comment>
        <translation>keine Abweichungen</translation>
    </message>
    <message>
        <source>The decimal separator is &quot;%1&quot;, as in %2.

The parameter keeps its previous value.</source>
        <comment>51812</comment>
        <translation>Das Dezimaltrennzeichen ist &quot;%1&quot;, wie in %2.

Der Parameter behält seinen vorherigen Wert.</translation>
    </message>
    <message>
        <source>The unit of this parameter is %1.

The parameter keeps its previous value.</source>
        <comment>51813</comment>
        <translation>Die Einheit dieses Parameters ist %1.

Der Parameter behält seinen vorherigen Wert.</translation>
    </message>
    <message>
        <source>This parameter has no unit: type the number alone.

The parameter keeps its previous value.</source>
        <comment>51814</comment>
        <translation>Dieser Parameter hat keine Einheit: Geben Sie nur die Zahl ein.

Der Parameter behält seinen vorherigen Wert.</translation>
    </message>
    <message>
        <source>The text typed is not a number.

The parameter keeps its previous value.</source>
        <comment>51815</comment>
        <translation>Der eingegebene Text ist keine Zahl.

Der Parameter behält seinen vorherigen Wert.</translation>
    </message>
    <message>
        <source>Drive</source>
        <comment>51816</comment>
        <translation>Antrieb</translation>
    </message>
    <message>
        <source>Differs</source>
        <comment>51817</comment>
        <translation>Abweichend</translation>
    </message>
    <message>
        <source>Type %1</source>
        <comment>51880</comment>
        <translation>Typ %1</translation>
    </message>
    <message>
        <source>Model %1</source>
        <comment>51881</comment>
        <translation>Modell %1</translation>
    </message>
    <message>
        <source>Answers, but not cleanly</source>
        <comment>51882</comment>
        <translation>Antwortet, aber nicht fehlerfrei</translation>
    </message>
    <message>
        <source>Refuses the identification (exception %1)</source>
        <comment>51883</comment>
        <translation>Verweigert die Identifikation (Ausnahme %1)</translation>
    </message>
    <message>
        <source>Yes</source>
        <comment>51884</comment>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <comment>51885</comment>
        <translation>Nein</translation>
    </message>
    <message>
        <source>This value cannot be used for the search:
%1</source>
        <comment>51886</comment>
        <translation>Dieser Wert kann für die Suche nicht verwendet werden:
%1</translation>
    </message>
    <message>
        <source>Type at least one address to search, such as 192.168.0.20, 192.168.0.10-40 or 192.168.0.0/24.</source>
        <comment>51887</comment>
        <translation>Geben Sie mindestens eine Adresse für die Suche ein, etwa 192.168.0.20, 192.168.0.10-40 oder 192.168.0.0/24.</translation>
    </message>
    <message>
        <source>Choose at least one parity to search with.</source>
        <comment>51888</comment>
        <translation>Wählen Sie mindestens eine Parität für die Suche.</translation>
    </message>
    <message>
        <source># = value differs from the default</source>
        <comment>51900</comment>
        <translation># = Wert weicht vom Standardwert ab</translation>
    </message>
    <message>
        <source>Save the current parameter list to a file
Save</source>
        <comment>57603</comment>
        <translation>Aktuelle Parameterliste in einer Datei speichern
Speichern</translation>
    </message>
    <message>
        <source>&amp;Print...	Ctrl+P</source>
        <comment>57607</comment>
        <translation>&amp;Drucken...	Ctrl+P</translation>
    </message>
    <message>
        <source>Print current parameter list
Print</source>
        <comment>57608</comment>
        <translation>Aktuelle Parameterliste drucken
Drucken</translation>
    </message>
    <message>
        <source>Print Pre&amp;view...</source>
        <comment>57609</comment>
        <translation>Druck&amp;vorschau...</translation>
    </message>
    <message>
        <source>Open this document</source>
        <comment>57616</comment>
        <translation>Dieses Dokument öffnen</translation>
    </message>
    <message>
        <source>Open this document</source>
        <comment>57617</comment>
        <translation>Dieses Dokument öffnen</translation>
    </message>
    <message>
        <source>Open this document</source>
        <comment>57618</comment>
        <translation>Dieses Dokument öffnen</translation>
    </message>
    <message>
        <source>Open this document</source>
        <comment>57619</comment>
        <translation>Dieses Dokument öffnen</translation>
    </message>
    <message>
        <source>Open this document</source>
        <comment>57620</comment>
        <translation>Dieses Dokument öffnen</translation>
    </message>
    <message>
        <source>Open this document</source>
        <comment>57621</comment>
        <translation>Dieses Dokument öffnen</translation>
    </message>
    <message>
        <source>Open this document</source>
        <comment>57622</comment>
        <translation>Dieses Dokument öffnen</translation>
    </message>
    <message>
        <source>Open this document</source>
        <comment>57623</comment>
        <translation>Dieses Dokument öffnen</translation>
    </message>
    <message>
        <source>Open this document</source>
        <comment>57624</comment>
        <translation>Dieses Dokument öffnen</translation>
    </message>
    <message>
        <source>F&amp;ind...</source>
        <comment>57636</comment>
        <translation>&amp;Suchen...</translation>
    </message>
    <message>
        <source>Select A&amp;ll</source>
        <comment>57642</comment>
        <translation>&amp;Alles auswählen</translation>
    </message>
    <message>
        <source>&amp;About Korvane</source>
        <comment>57664</comment>
        <translation>&amp;Info über Korvane</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <comment>57665</comment>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Windows Sockets initialisation failed.</source>
        <comment>59394</comment>
        <translation>Initialisierung von Windows Sockets fehlgeschlagen.</translation>
    </message>
</context>
<context>
    <name>korvane::CLanguageSelectDlg</name>
    <message>
        <source>Language Select</source>
        <translation>Sprachauswahl</translation>
    </message>
    <message>
        <source>Please choose a language from the options below</source>
        <translation>Bitte wählen Sie unten eine Sprache aus</translation>
    </message>
    <message>
        <source>All Korvane platform strings will be displayed in the choosen language</source>
        <translation>Alle Texte von Korvane werden in der gewählten Sprache angezeigt</translation>
    </message>
</context>
<context>
    <name>korvane::CUserOptionsDlg</name>
    <message>
        <source>User Options</source>
        <translation>Benutzeroptionen</translation>
    </message>
    <message>
        <source>Language Override</source>
        <translation>&amp;Sprache festlegen</translation>
    </message>
    <message>
        <source>(Korvane will display all text in the override language until the operating system settings are changed to use a different language.)</source>
        <translation>(Korvane zeigt alle Texte in dieser Sprache an, bis in den Einstellungen des Betriebssystems eine andere Sprache eingestellt wird.)</translation>
    </message>
    <message>
        <source>Block reads</source>
        <translation>Blockweise lesen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>korvane::CMainFrame</name>
    <message>
        <source>Toolbar</source>
        <translation>Symbolleiste</translation>
    </message>
    <message>
        <source>Open a parameter file with File &gt; Open... or drop a .kpf file here.</source>
        <translation>Öffnen Sie eine Parameterdatei mit Datei &gt; Öffnen... oder ziehen Sie eine .kpf-Datei hierher.</translation>
    </message>
    <message>
        <source>Activate the Drive Parameters window
Drive Parameters</source>
        <translation>Fenster Antriebsparameter aktivieren
Antriebsparameter</translation>
    </message>
    <message>
        <source>Activate the Drive Status window
Drive Status</source>
        <translation>Fenster Antriebsstatus aktivieren
Antriebsstatus</translation>
    </message>
    <message>
        <source>&amp;Monitor Drives</source>
        <translation>Antriebe ü&amp;berwachen</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Verbinden</translation>
    </message>
    <message>
        <source>Add, remove and inspect the electronic data sheets
EDS Maintenance</source>
        <translation>Elektronische Datenblätter hinzufügen, entfernen und prüfen
EDS-Verwaltung</translation>
    </message>
    <message>
        <source>Choose the language Korvane shows its texts in
Options</source>
        <translation>Sprache der Texte von Korvane wählen
Optionen</translation>
    </message>
    <message>
        <source>Display program information, version number and copyright
About</source>
        <translation>Programminformationen, Versionsnummer und Copyright anzeigen
Info</translation>
    </message>
    <message>
        <source>Quit the application; prompts to save documents
Exit</source>
        <translation>Programm beenden; fragt nach dem Speichern von Dokumenten
Beenden</translation>
    </message>
    <message>
        <source>&amp;New...</source>
        <translation>&amp;Neu...</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>Drive &amp;Information...</source>
        <translation>Antriebs&amp;informationen...</translation>
    </message>
    <message>
        <source>Conve&amp;rt...</source>
        <translation>&amp;Konvertieren...</translation>
    </message>
    <message>
        <source>Display full pages
Print Preview</source>
        <translation>Ganze Seiten anzeigen
Seitenansicht</translation>
    </message>
    <message>
        <source>Page Set&amp;up...</source>
        <translation>Seite ein&amp;richten...</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>All &amp;Default</source>
        <translation>Alle auf &amp;Standard</translation>
    </message>
    <message>
        <source>All &amp;To Drive</source>
        <translation>Alle &amp;zum Antrieb</translation>
    </message>
    <message>
        <source>All &amp;From Drive</source>
        <translation>Alle &amp;vom Antrieb</translation>
    </message>
    <message>
        <source>Stop &amp;Comms</source>
        <translation>&amp;Kommunikation anhalten</translation>
    </message>
    <message>
        <source>Find &amp;Next</source>
        <translation>&amp;Weitersuchen</translation>
    </message>
    <message>
        <source>Find &amp;Previous</source>
        <translation>&amp;Rückwärts suchen</translation>
    </message>
    <message>
        <source>Co&amp;mpare with Drive</source>
        <translation>Mit Antrieb ver&amp;gleichen</translation>
    </message>
    <message>
        <source>Read the listed parameters from the drive and mark the ones that differ, without changing the file
Compare with Drive</source>
        <translation>Die aufgeführten Parameter vom Antrieb lesen und die abweichenden markieren, ohne die Datei zu ändern
Mit Antrieb vergleichen</translation>
    </message>
    <message>
        <source>&amp;Access</source>
        <translation>&amp;Zugriff</translation>
    </message>
    <message>
        <source>&amp;Screen</source>
        <translation>&amp;Bildschirm</translation>
    </message>
    <message>
        <source>&amp;Description</source>
        <translation>&amp;Beschreibung</translation>
    </message>
    <message>
        <source>&amp;Value</source>
        <translation>&amp;Wert</translation>
    </message>
    <message>
        <source>&amp;Unit</source>
        <translation>&amp;Einheit</translation>
    </message>
    <message>
        <source>&amp;Modified</source>
        <translation>&amp;Geändert</translation>
    </message>
    <message>
        <source>Trend</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Show the trend of the drive&apos;s values
Trend</source>
        <translation>Verlauf der Antriebswerte anzeigen
Verlauf</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>Next Window</source>
        <translation>Nächstes Fenster</translation>
    </message>
    <message>
        <source>Previous Window</source>
        <translation>Vorheriges Fenster</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Fenster schließen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Parameters</source>
        <translation>&amp;Parameter</translation>
    </message>
    <message>
        <source>&amp;Sort By</source>
        <translation>&amp;Sortieren nach</translation>
    </message>
    <message>
        <source>&amp;Controls</source>
        <translation>&amp;Steuerung</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>&amp;Undo %1</source>
        <translation>&amp;Rückgängig: %1</translation>
    </message>
    <message>
        <source>&amp;Redo %1</source>
        <translation>&amp;Wiederholen: %1</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>Conversion Re&amp;port...</source>
        <translation>Konvertierungs&amp;bericht...</translation>
    </message>
    <message>
        <source>Show what the conversion did with each parameter
Conversion Report</source>
        <translation>Zeigt, was die Konvertierung mit jedem Parameter getan hat
Konvertierungsbericht</translation>
    </message>
    <message>
        <source>&amp;Find Drives...</source>
        <translation>Antriebe s&amp;uchen...</translation>
    </message>
    <message>
        <source>Search a link for drives and connect to one of them
Find Drives</source>
        <translation>Eine Verbindung nach Antrieben durchsuchen und mit einem davon verbinden
Antriebe suchen</translation>
    </message>
    <message>
        <source>&amp;Favourites</source>
        <translation>&amp;Favoriten</translation>
    </message>
    <message>
        <source>Write &amp;History</source>
        <translation>Schreib&amp;verlauf</translation>
    </message>
    <message>
        <source>List the values written to drives
Write History</source>
        <translation>Die in Antriebe geschriebenen Werte auflisten
Schreibverlauf</translation>
    </message>
</context>
<context>
    <name>CAboutDlg</name>
    <message>
        <source>About Korvane</source>
        <translation>Über Korvane</translation>
    </message>
    <message>
        <source>Korvane - commissioning and parameter tool for variable-speed drives</source>
        <translation>Korvane - Inbetriebnahme- und Parameterwerkzeug für drehzahlveränderbare Antriebe</translation>
    </message>
    <message>
        <source>Copyright © 2002-2026 Zentrik Electronics Ltd. All rights reserved.</source>
        <translation>Copyright © 2002-2026 Zentrik Electronics Ltd. Alle Rechte vorbehalten.</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>Compiled:</source>
        <translation>Kompiliert:</translation>
    </message>
    <message>
        <source>Disk Space:</source>
        <translation>Speicherplatz:</translation>
    </message>
    <message>
        <source>Available Memory:</source>
        <translation>Verfügbarer Arbeitsspeicher:</translation>
    </message>
    <message>
        <source>&amp;Included Components:</source>
        <translation>&amp;Enthaltene Komponenten:</translation>
    </message>
    <message>
        <source>Distributed by Zentrik Electronics Ltd</source>
        <translation>Vertrieb durch Zentrik Electronics Ltd</translation>
    </message>
</context>
<context>
    <name>korvane::CHLinkSheet</name>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Address (URL):</source>
        <translation>Adresse (URL):</translation>
    </message>
</context>
<context>
    <name>korvane::CHyperLink</name>
    <message>
        <source>The desktop already holds a link named &quot;%1&quot;.
Do you want to replace it?</source>
        <translation>Auf dem Desktop gibt es bereits eine Verknüpfung namens „%1“.
Soll sie ersetzt werden?</translation>
    </message>
    <message>
        <source>The link could not be saved as
%1</source>
        <translation>Die Verknüpfung konnte nicht gespeichert werden als
%1</translation>
    </message>
</context>
<context>
    <name>korvane::CCheckConnectionDlg</name>
    <message>
        <source>Checking Connection...</source>
        <translation>Verbindung wird geprüft...</translation>
    </message>
    <message>
        <source>Waiting for the drive to answer...</source>
        <translation>Warten auf die Antwort des Antriebs...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>korvane::CDriveConnectionDlg</name>
    <message>
        <source>Drive Connection</source>
        <translation>Antriebsverbindung</translation>
    </message>
    <message>
        <source>Connection &amp;Type</source>
        <translation>&amp;Verbindungsart</translation>
    </message>
    <message>
        <source>Serial Port</source>
        <translation>Serielle Schnittstelle</translation>
    </message>
    <message>
        <source>Modbus/TCP</source>
        <translation>Modbus/TCP</translation>
    </message>
    <message>
        <source>Meshlane</source>
        <translation>Meshlane</translation>
    </message>
    <message>
        <source>&amp;Port</source>
        <translation>&amp;Schnittstelle</translation>
    </message>
    <message>
        <source>&amp;Baudrate</source>
        <translation>&amp;Baudrate</translation>
    </message>
    <message>
        <source>Drive &amp;Address</source>
        <translation>Antriebs&amp;adresse</translation>
    </message>
    <message>
        <source>1 to 247, or demo for the built-in demonstration drive</source>
        <translation>1 bis 247, oder demo für den eingebauten Demonstrationsantrieb</translation>
    </message>
    <message>
        <source>P&amp;arity</source>
        <translation>P&amp;arität</translation>
    </message>
    <message>
        <source>No serial port was found on this computer.</source>
        <translation>Auf diesem Computer wurde keine serielle Schnittstelle gefunden.</translation>
    </message>
    <message>
        <source>&amp;IP Address</source>
        <translation>&amp;IP-Adresse</translation>
    </message>
    <message>
        <source>IP address (192.168.0.20, fd00::20) or host name</source>
        <translation>IP-Adresse (192.168.0.20, fd00::20) oder Hostname</translation>
    </message>
    <message>
        <source>Port &amp;Number</source>
        <translation>Port&amp;nummer</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>A port from the list, or the path of a serial device such as /dev/ttyUSB0</source>
        <translation>Eine Schnittstelle aus der Liste oder der Pfad eines seriellen Geräts, zum Beispiel /dev/ttyUSB0</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Erweitert</translation>
    </message>
    <message>
        <source>How long the link waits for the drive&apos;s answer, 10 to 60000 ms</source>
        <translation>Wie lange die Verbindung auf die Antwort des Antriebs wartet, 10 bis 60000 ms</translation>
    </message>
    <message>
        <source>Answer time-&amp;out (ms)</source>
        <translation>Antwortzeit&amp;limit (ms)</translation>
    </message>
    <message>
        <source>How often a request the drive did not answer is sent again, 0 to 15</source>
        <translation>Wie oft eine unbeantwortete Anfrage erneut gesendet wird, 0 bis 15</translation>
    </message>
    <message>
        <source>&amp;Retries</source>
        <translation>&amp;Wiederholungen</translation>
    </message>
    <message>
        <source>&amp;Find Drives...</source>
        <translation>Antriebe s&amp;uchen...</translation>
    </message>
    <message>
        <source>Search the link for drives and connect to one of them</source>
        <translation>Die Verbindung nach Antrieben durchsuchen und mit einem davon verbinden</translation>
    </message>
</context>
<context>
    <name>korvane::CFindDrivesDlg</name>
    <message>
        <source>Find Drives</source>
        <translation>Antriebe suchen</translation>
    </message>
    <message>
        <source>A port such as Com1, or the path of a serial device such as /dev/ttyUSB0</source>
        <translation>Eine Schnittstelle wie Com1 oder der Pfad eines seriellen Geräts wie /dev/ttyUSB0</translation>
    </message>
    <message>
        <source>&amp;Baud rates</source>
        <translation>&amp;Baudraten</translation>
    </message>
    <message>
        <source>One or more baud rates, such as 9600, 19200</source>
        <translation>Eine oder mehrere Baudraten, zum Beispiel 9600, 19200</translation>
    </message>
    <message>
        <source>Parities</source>
        <translation>Paritäten</translation>
    </message>
    <message>
        <source>&amp;Addresses</source>
        <translation>&amp;Adressen</translation>
    </message>
    <message>
        <source>Drive addresses to ask, such as 1-247 or 1,5,10-20</source>
        <translation>Abzufragende Antriebsadressen, zum Beispiel 1-247 oder 1,5,10-20</translation>
    </message>
    <message>
        <source>&amp;Hosts</source>
        <translation>&amp;Hosts</translation>
    </message>
    <message>
        <source>Addresses with an optional port: 192.168.0.20:502, a range 192.168.0.10-40 or a network 192.168.0.0/24</source>
        <translation>Adressen mit optionalem Port: 192.168.0.20:502, ein Bereich 192.168.0.10-40 oder ein Netz 192.168.0.0/24</translation>
    </message>
    <message>
        <source>&amp;Units</source>
        <translation>&amp;Unit-IDs</translation>
    </message>
    <message>
        <source>Drive addresses (unit ids) to ask at each host, such as 1 or 1-247</source>
        <translation>An jedem Host abzufragende Antriebsadressen (Unit-IDs), zum Beispiel 1 oder 1-247</translation>
    </message>
    <message>
        <source>&amp;Endpoints</source>
        <translation>&amp;Endpunkte</translation>
    </message>
    <message>
        <source>Addresses with their ports: 192.168.0.20:48556, or ports 192.168.0.20:48556-48560</source>
        <translation>Adressen mit ihren Ports: 192.168.0.20:48556 oder Ports 192.168.0.20:48556-48560</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>Su&amp;chen</translation>
    </message>
    <message>
        <source>St&amp;op</source>
        <translation>Anhal&amp;ten</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Drive Type</source>
        <translation>Antriebstyp</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Modell</translation>
    </message>
    <message>
        <source>Software Version</source>
        <translation>Softwareversion</translation>
    </message>
    <message>
        <source>Data Sheet</source>
        <translation>Datenblatt</translation>
    </message>
    <message>
        <source>Searching...</source>
        <translation>Suche läuft...</translation>
    </message>
    <message>
        <source>Search stopped. Drives found: %1</source>
        <translation>Suche angehalten. Gefundene Antriebe: %1</translation>
    </message>
    <message>
        <source>Search finished. Drives found: %1</source>
        <translation>Suche beendet. Gefundene Antriebe: %1</translation>
    </message>
    <message>
        <source>The link could not be used: %1</source>
        <translation>Die Verbindung konnte nicht genutzt werden: %1</translation>
    </message>
</context>
<context>
    <name>korvane::CPrintOptionsDlg</name>
    <message>
        <source>Page Setup</source>
        <translation>Seite einrichten</translation>
    </message>
    <message>
        <source>Page &amp;Header</source>
        <translation>&amp;Kopfzeile</translation>
    </message>
    <message>
        <source>&amp;Main Header</source>
        <translation>&amp;Hauptkopf</translation>
    </message>
    <message>
        <source>Page &amp;Footer</source>
        <translation>&amp;Fußzeile</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>Margins (mm)</source>
        <translation>Ränder (mm)</translation>
    </message>
    <message>
        <source>&amp;Left</source>
        <translation>&amp;Links</translation>
    </message>
    <message>
        <source>&amp;Right</source>
        <translation>&amp;Rechts</translation>
    </message>
    <message>
        <source>&amp;Top</source>
        <translation>&amp;Oben</translation>
    </message>
    <message>
        <source>&amp;Bottom</source>
        <translation>&amp;Unten</translation>
    </message>
    <message>
        <source>Please enter an integer.</source>
        <translation>Bitte geben Sie eine ganze Zahl ein.</translation>
    </message>
    <message>
        <source>Please enter an integer between 0 and 50.</source>
        <translation>Bitte geben Sie eine ganze Zahl zwischen 0 und 50 ein.</translation>
    </message>
    <message>
        <source>Fa&amp;vourites only</source>
        <translation>Nur Fa&amp;voriten</translation>
    </message>
</context>
<context>
    <name>PrintJobs</name>
    <message>
        <source>The margins and headers leave no room for the parameter list on the first page. Make the margins smaller or switch a header off in Page Setup.</source>
        <translation>Ränder und Kopfbereiche lassen auf der ersten Seite keinen Platz für die Parameterliste. Verkleinern Sie die Ränder oder schalten Sie unter „Seite einrichten“ einen Kopfbereich ab.</translation>
    </message>
    <message>
        <source>No printer is installed. Use Print... and choose to print to a PDF file.</source>
        <translation>Es ist kein Drucker eingerichtet. Wählen Sie „Drucken...“ und drucken Sie in eine PDF-Datei.</translation>
    </message>
    <message>
        <source>The printer could not be started.</source>
        <translation>Der Drucker konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Print Preview</source>
        <translation>Druckvorschau</translation>
    </message>
</context>
<context>
    <name>korvane::CDriveControlPanel</name>
    <message>
        <source>START</source>
        <translation>START</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>STOPP</translation>
    </message>
    <message>
        <source>RESET</source>
        <translation>RESET</translation>
    </message>
</context>
<context>
    <name>korvane::CTrendView</name>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Trip</source>
        <translation>Auslösung</translation>
    </message>
    <message>
        <source>Time [s]</source>
        <translation>Zeit [s]</translation>
    </message>
    <message>
        <source>% of full scale</source>
        <translation>% vom Skalenendwert</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Time window:</source>
        <translation>Zeitfenster:</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>Export CSV...</source>
        <translation>CSV exportieren...</translation>
    </message>
    <message>
        <source>Export Trend</source>
        <translation>Verlauf exportieren</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
</context>
<context>
    <name>korvane::CParamView</name>
    <message>
        <source>&amp;Default</source>
        <translation>&amp;Standard</translation>
    </message>
    <message>
        <source>&amp;To Drive</source>
        <translation>&amp;Zum Antrieb</translation>
    </message>
    <message>
        <source>F&amp;rom Drive</source>
        <translation>&amp;Vom Antrieb</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Properties</source>
        <translation>&amp;Eigenschaften</translation>
    </message>
    <message>
        <source>Add to F&amp;avourites</source>
        <translation>Zu F&amp;avoriten hinzufügen</translation>
    </message>
    <message>
        <source>Remove from Fa&amp;vourites</source>
        <translation>Aus Fa&amp;voriten entfernen</translation>
    </message>
    <message>
        <source>No favourites for this drive type yet.

To add some, choose All Parameters or a group in the Groups menu,
select parameters, right-click them and choose &quot;Add to Favourites&quot;.</source>
        <translation>Für diesen Antriebstyp gibt es noch keine Favoriten.

Um welche hinzuzufügen, wählen Sie im Menü Gruppen „Alle Parameter“ oder eine Gruppe,
markieren die Parameter, klicken mit der rechten Maustaste darauf und wählen „Zu Favoriten hinzufügen“.</translation>
    </message>
    <message>
        <source>Default values (%1 parameters)</source>
        <translation>Standardwerte (%1 Parameter)</translation>
    </message>
    <message>
        <source>Values from the drive (%1 parameters)</source>
        <translation>Werte vom Antrieb (%1 Parameter)</translation>
    </message>
    <message>
        <source>Values (%1 parameters)</source>
        <translation>Werte (%1 Parameter)</translation>
    </message>
    <message>
        <source>Export Comparison</source>
        <translation>Vergleich exportieren</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>The comparison could not be written to %1.</source>
        <translation>Der Vergleich konnte nicht in %1 geschrieben werden.</translation>
    </message>
    <message>
        <source>No parameter set is open. To begin:</source>
        <translation>Kein Parametersatz ist geöffnet. Für den Anfang:</translation>
    </message>
    <message>
        <source>Connect to a drive	%1</source>
        <translation>Mit einem Antrieb verbinden	%1</translation>
    </message>
    <message>
        <source>Open a parameter file	%1</source>
        <translation>Parameterdatei öffnen	%1</translation>
    </message>
    <message>
        <source>New parameter file	%1</source>
        <translation>Neue Parameterdatei	%1</translation>
    </message>
</context>
<context>
    <name>korvane::CParamFrame</name>
    <message>
        <source>Filter by screen, name or value</source>
        <translation>Nach Bildschirm, Name oder Wert filtern</translation>
    </message>
    <message>
        <source>Only differences</source>
        <translation>Nur Abweichungen</translation>
    </message>
    <message>
        <source>Show only the rows whose value differs from the drive&apos;s in the last comparison</source>
        <translation>Nur die Zeilen zeigen, deren Wert beim letzten Vergleich vom Antrieb abwich</translation>
    </message>
    <message>
        <source>Export Comparison...</source>
        <translation>Vergleich exportieren...</translation>
    </message>
    <message>
        <source>Save the rows of the comparison with the file&apos;s and the drive&apos;s values as CSV</source>
        <translation>Die Zeilen des Vergleichs mit den Werten der Datei und des Antriebs als CSV speichern</translation>
    </message>
</context>
<context>
    <name>korvane::CParamListModel</name>
    <message>
        <source>Drive: %1</source>
        <translation>Antrieb: %1</translation>
    </message>
</context>
<context>
    <name>korvane::CParamPropertiesDlg</name>
    <message>
        <source>Parameter Properties</source>
        <translation>Parametereigenschaften</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Screen:</source>
        <translation>Bildschirm:</translation>
    </message>
    <message>
        <source>Access:</source>
        <translation>Zugriff:</translation>
    </message>
    <message>
        <source>Default Value:</source>
        <translation>Standardwert:</translation>
    </message>
    <message>
        <source>Current Value:</source>
        <translation>Aktueller Wert:</translation>
    </message>
    <message>
        <source>Unit:</source>
        <translation>Einheit:</translation>
    </message>
    <message>
        <source>Range:</source>
        <translation>Bereich:</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Beschreibung:</translation>
    </message>
</context>
<context>
    <name>korvane::CParamFindDlg</name>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Fi&amp;nd what:</source>
        <translation>Suchen &amp;nach:</translation>
    </message>
    <message>
        <source>Match &amp;whole word only</source>
        <translation>Nur &amp;ganzes Wort</translation>
    </message>
    <message>
        <source>Match &amp;case</source>
        <translation>Groß-/&amp;Kleinschreibung beachten</translation>
    </message>
    <message>
        <source>Select &amp;all</source>
        <translation>&amp;Alle auswählen</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Richtung</translation>
    </message>
    <message>
        <source>&amp;Up</source>
        <translation>Nach &amp;oben</translation>
    </message>
    <message>
        <source>&amp;Down</source>
        <translation>Nach &amp;unten</translation>
    </message>
    <message>
        <source>Search in</source>
        <translation>Suchen in</translation>
    </message>
    <message>
        <source>&amp;Screens</source>
        <translation>Bild&amp;schirme</translation>
    </message>
    <message>
        <source>D&amp;escriptions</source>
        <translation>B&amp;eschreibungen</translation>
    </message>
    <message>
        <source>&amp;Values</source>
        <translation>Wer&amp;te</translation>
    </message>
    <message>
        <source>Uni&amp;ts</source>
        <translation>E&amp;inheiten</translation>
    </message>
    <message>
        <source>&amp;Modified</source>
        <translation>Geän&amp;dert</translation>
    </message>
    <message>
        <source>&amp;Un-modified</source>
        <translation>Nicht geände&amp;rt</translation>
    </message>
    <message>
        <source>&amp;Find Next</source>
        <translation>&amp;Weitersuchen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>korvane::CDriveChooserDlg</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>korvane::CDifferentDriveDlg</name>
    <message>
        <source>Different X</source>
        <translation>X unterschiedlich</translation>
    </message>
    <message>
        <source>The X of the connected drive and the X of the drive for which the currently open parameter file was created are different. Korvane can do one of the following:</source>
        <translation>X des angeschlossenen Antriebs und X des Antriebs, für den die geöffnete Parameterdatei erstellt wurde, sind unterschiedlich. Korvane kann Folgendes tun:</translation>
    </message>
    <message>
        <source>Convert the currently open parameter file so that is compatible with the connected drive.</source>
        <translation>Die geöffnete Parameterdatei so konvertieren, dass sie zum angeschlossenen Antrieb passt.</translation>
    </message>
    <message>
        <source>Create a new file to support the connected drive.</source>
        <translation>Eine neue Datei für den angeschlossenen Antrieb erstellen.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>korvane::CDriveInfoDlg</name>
    <message>
        <source>Drive Information</source>
        <translation>Antriebsinformationen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Drive Type</source>
        <translation>Antriebstyp</translation>
    </message>
    <message>
        <source>Model Size</source>
        <translation>Baugröße</translation>
    </message>
    <message>
        <source>Software Version</source>
        <translation>Softwareversion</translation>
    </message>
    <message>
        <source>Drive &amp;Name</source>
        <translation>Antriebs&amp;name</translation>
    </message>
    <message>
        <source>&amp;Serial Number</source>
        <translation>&amp;Seriennummer</translation>
    </message>
    <message>
        <source>&amp;Location</source>
        <translation>&amp;Standort</translation>
    </message>
    <message>
        <source>Motor</source>
        <translation>Motor</translation>
    </message>
    <message>
        <source>M&amp;anufacturer</source>
        <translation>&amp;Hersteller</translation>
    </message>
    <message>
        <source>M&amp;odel</source>
        <translation>M&amp;odell</translation>
    </message>
    <message>
        <source>&amp;Wiring</source>
        <translation>Scha&amp;ltung</translation>
    </message>
    <message>
        <source>&amp;Comments</source>
        <translation>&amp;Kommentare</translation>
    </message>
</context>
<context>
    <name>korvane::CNoEdsAdvancedDlg</name>
    <message>
        <source>No EDS for Drive</source>
        <translation>Kein EDS für Antrieb</translation>
    </message>
    <message>
        <source>Use &amp;Software Version</source>
        <translation>&amp;Softwareversion verwenden</translation>
    </message>
    <message>
        <source>Use &amp;Model Size</source>
        <translation>&amp;Baugröße verwenden</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Korvane can ignore the fact that it lacks EDS support for the drive you are trying to connect to by pretending that the drive is of another kind (specified below).</source>
        <translation>Korvane kann darüber hinwegsehen, dass ihm das EDS für den Antrieb fehlt, mit dem Sie sich verbinden wollen, indem es den Antrieb als einen anderen (unten angegebenen) behandelt.</translation>
    </message>
    <message>
        <source>Please be warned however that you may very well notice incorrect behaviour while communicating with the drive, this is due to differences in EDS information for parameters on different drives.</source>
        <translation>Beachten Sie jedoch, dass sich die Kommunikation mit dem Antrieb dann durchaus fehlerhaft verhalten kann, da sich die EDS-Angaben zu den Parametern verschiedener Antriebe unterscheiden.</translation>
    </message>
</context>
<context>
    <name>korvane::CNoEdsDlg</name>
    <message>
        <source>No EDS for Drive</source>
        <translation>Kein EDS für Antrieb</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Advanced &gt;&gt;</source>
        <translation>&amp;Erweitert &gt;&gt;</translation>
    </message>
    <message>
        <source>Korvane has failed to find a supporting electronic data sheet for the drive you are trying to connect to.</source>
        <translation>Korvane hat kein passendes elektronisches Datenblatt für den Antrieb gefunden, mit dem Sie sich verbinden wollen.</translation>
    </message>
    <message>
        <source>Please download and install the latest Korvane electronic data sheet files distribution:</source>
        <translation>Bitte laden Sie die neueste Ausgabe der elektronischen Datenblätter für Korvane herunter und installieren Sie sie:</translation>
    </message>
</context>
<context>
    <name>korvane::CQtDocPrompts</name>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 ist bereits vorhanden.
Möchten Sie die Datei ersetzen?</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Nein</translation>
    </message>
    <message>
        <source>Enter no more than %1 characters.</source>
        <translation>Geben Sie höchstens %1 Zeichen ein.</translation>
    </message>
</context>
<context>
    <name>korvane::CEdsPropertiesDlg</name>
    <message>
        <source>EDS Properties</source>
        <translation>EDS-Eigenschaften</translation>
    </message>
    <message>
        <source>Drive Type:</source>
        <translation>Antriebstyp:</translation>
    </message>
    <message>
        <source>Software Version:</source>
        <translation>Softwareversion:</translation>
    </message>
    <message>
        <source>EDS Version:</source>
        <translation>EDS-Version:</translation>
    </message>
    <message>
        <source>Creation Date:</source>
        <translation>Erstellungsdatum:</translation>
    </message>
    <message>
        <source>Parameter Count:</source>
        <translation>Anzahl der Parameter:</translation>
    </message>
    <message>
        <source>Models</source>
        <translation>Modelle</translation>
    </message>
    <message>
        <source>Languages</source>
        <translation>Sprachen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>korvane::CEdsMaintDlg</name>
    <message>
        <source>Electronic data sheet maintenance</source>
        <translation>Verwaltung der elektronischen Datenblätter</translation>
    </message>
    <message>
        <source>For a complete update, please download and install the latest Korvane electronic data sheet files distribution:</source>
        <translation>Für eine vollständige Aktualisierung laden Sie bitte die neueste Ausgabe der elektronischen Datenblätter für Korvane herunter und installieren Sie sie:</translation>
    </message>
    <message>
        <source>&amp;Properties</source>
        <translation>&amp;Eigenschaften</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Supported Drives</source>
        <translation>Unterstützte Antriebe</translation>
    </message>
    <message>
        <source>&amp;Add Files</source>
        <translation>Dateien &amp;hinzufügen</translation>
    </message>
    <message>
        <source>Create &amp;Report</source>
        <translation>&amp;Bericht erstellen</translation>
    </message>
    <message>
        <source>&amp;Check All</source>
        <translation>Alle &amp;prüfen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>korvane::CConversionReportDlg</name>
    <message>
        <source>Parameter</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>Detail</source>
        <translation>Detail</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Vorher</translation>
    </message>
    <message>
        <source>After</source>
        <translation>Nachher</translation>
    </message>
    <message>
        <source>carried</source>
        <translation>übernommen</translation>
    </message>
    <message>
        <source>carried raw</source>
        <translation>roh übernommen</translation>
    </message>
    <message>
        <source>clamped</source>
        <translation>begrenzt</translation>
    </message>
    <message>
        <source>special value</source>
        <translation>Sonderwert</translation>
    </message>
    <message>
        <source>enumeration</source>
        <translation>Aufzählung</translation>
    </message>
    <message>
        <source>default</source>
        <translation>Standardwert</translation>
    </message>
    <message>
        <source>dropped</source>
        <translation>entfallen</translation>
    </message>
    <message>
        <source>rounded</source>
        <translation>gerundet</translation>
    </message>
    <message>
        <source>register value, the scaling and unit differ</source>
        <translation>Registerwert, Skalierung und Einheit unterscheiden sich</translation>
    </message>
    <message>
        <source>to the maximum</source>
        <translation>auf das Maximum</translation>
    </message>
    <message>
        <source>to the minimum</source>
        <translation>auf das Minimum</translation>
    </message>
    <message>
        <source>same text, another number</source>
        <translation>gleicher Text, andere Nummer</translation>
    </message>
    <message>
        <source>same number, text unknown</source>
        <translation>gleiche Nummer, Text unbekannt</translation>
    </message>
    <message>
        <source>not in the source</source>
        <translation>nicht in der Quelle</translation>
    </message>
    <message>
        <source>constant or write-only</source>
        <translation>konstant oder nur schreibbar</translation>
    </message>
    <message>
        <source>a system parameter of the source</source>
        <translation>ein Systemparameter der Quelle</translation>
    </message>
    <message>
        <source>hidden or system: not taken from a file</source>
        <translation>verborgen oder System: nicht aus einer Datei übernommen</translation>
    </message>
    <message>
        <source>neither the text nor the number exists</source>
        <translation>weder Text noch Nummer vorhanden</translation>
    </message>
    <message>
        <source>unknown to the destination</source>
        <translation>im Ziel unbekannt</translation>
    </message>
    <message>
        <source>Conversion Report</source>
        <translation>Konvertierungsbericht</translation>
    </message>
    <message>
        <source>What the conversion did with each parameter of the two data sheets:</source>
        <translation>Was die Konvertierung mit jedem Parameter der beiden Datenblätter getan hat:</translation>
    </message>
    <message>
        <source>Changed only</source>
        <translation>Nur Änderungen</translation>
    </message>
    <message>
        <source>Don&apos;t show this report after a conversion</source>
        <translation>Diesen Bericht nach einer Konvertierung nicht anzeigen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Save...</source>
        <translation>&amp;Speichern...</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>Textdateien (*.txt)</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>Save Conversion Report</source>
        <translation>Konvertierungsbericht speichern</translation>
    </message>
    <message>
        <source>The report could not be written to %1.</source>
        <translation>Der Bericht konnte nicht nach %1 geschrieben werden.</translation>
    </message>
    <message>
        <source>Nothing has been written to the drive yet. Write the converted values to the drive?</source>
        <translation>Es wurde noch nichts zum Antrieb gesendet. Die konvertierten Werte zum Antrieb senden?</translation>
    </message>
    <message>
        <source>&amp;Write to Drive</source>
        <translation>Zum Antrieb &amp;senden</translation>
    </message>
    <message>
        <source>&amp;Don&apos;t Write</source>
        <translation>&amp;Nicht senden</translation>
    </message>
</context>
<context>
    <name>korvane::CStatusFrame</name>
    <message>
        <source>Press F5 (Window &gt; Connect) to connect to a drive.</source>
        <translation>Drücken Sie F5 (Fenster &gt; Verbinden), um eine Verbindung zu einem Antrieb herzustellen.</translation>
    </message>
</context>
<context>
    <name>korvane::CWriteHistoryModel</name>
    <message>
        <source>Incomplete: %1 writes not recorded since %2 (%3)</source>
        <translation>Unvollständig: %1 Schreibvorgänge seit %2 nicht aufgezeichnet (%3)</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>type %1, model %2, version %3</source>
        <translation>Typ %1, Modell %2, Version %3</translation>
    </message>
    <message>
        <source>Stored</source>
        <translation>Gespeichert</translation>
    </message>
    <message>
        <source>Not stored: %1</source>
        <translation>Nicht gespeichert: %1</translation>
    </message>
    <message>
        <source>No store asked</source>
        <translation>Kein Speichern angefordert</translation>
    </message>
    <message>
        <source>Time (UTC)</source>
        <translation>Zeit (UTC)</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Antrieb</translation>
    </message>
    <message>
        <source>Parameter</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Vorher</translation>
    </message>
    <message>
        <source>Written</source>
        <translation>Geschrieben</translation>
    </message>
    <message>
        <source>Stored in the drive</source>
        <translation>Im Antrieb gespeichert</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
</context>
<context>
    <name>korvane::CWriteHistoryWnd</name>
    <message>
        <source>Write History</source>
        <translation>Schreibverlauf</translation>
    </message>
    <message>
        <source>link, address or drive type</source>
        <translation>Verbindung, Adresse oder Antriebstyp</translation>
    </message>
    <message>
        <source>system name</source>
        <translation>Systemname</translation>
    </message>
    <message>
        <source>&amp;Drive:</source>
        <translation>&amp;Antrieb:</translation>
    </message>
    <message>
        <source>&amp;Parameter:</source>
        <translation>&amp;Parameter:</translation>
    </message>
    <message>
        <source>&amp;Export CSV...</source>
        <translation>CSV &amp;exportieren...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>There is no folder for the write history (HOME is not set).</source>
        <translation>Es gibt keinen Ordner für den Schreibverlauf (HOME ist nicht gesetzt).</translation>
    </message>
    <message>
        <source>The write history cannot be read: %1</source>
        <translation>Der Schreibverlauf kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>Writes shown: %1</source>
        <translation>Angezeigte Schreibvorgänge: %1</translation>
    </message>
    <message>
        <source>the history is incomplete: %1 span(s) not recorded</source>
        <translation>der Verlauf ist unvollständig: %1 Zeitraum/Zeiträume nicht aufgezeichnet</translation>
    </message>
    <message>
        <source>%1 line(s) could not be read</source>
        <translation>%1 Zeile(n) konnte(n) nicht gelesen werden</translation>
    </message>
    <message>
        <source>Export CSV</source>
        <translation>CSV exportieren</translation>
    </message>
    <message>
        <source>%1 could not be written: %2</source>
        <translation>%1 konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
</context>
</TS>
