<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="en">
<context>
    <name>KorvaneStrings</name>
    <message>
        <source>An error has occurred attempting to parse the electronic
data sheet for the destination parameter set</source>
        <comment>2</comment>
        <translation>Se ha producido un error al analizar la hoja de datos
electrónica del conjunto de parámetros de destino</translation>
    </message>
    <message>
        <source>The requested electronic data sheet has become corrupt.
Would you like Korvane to remove this file from your system?</source>
        <comment>3</comment>
        <translation>La hoja de datos electrónica solicitada está dañada.
¿Desea que Korvane elimine este archivo de su sistema?</translation>
    </message>
    <message>
        <source>This file is currently in use
and so cannot be removed</source>
        <comment>5</comment>
        <translation>Este archivo está en uso
y por tanto no se puede eliminar</translation>
    </message>
    <message>
        <source>The files below are not valid electronic data sheet files.</source>
        <comment>6</comment>
        <translation>Los siguientes archivos no son hojas de datos electrónicas válidas.</translation>
    </message>
    <message>
        <source>A file error has ocurred.
The file X
cannot be removed.</source>
        <comment>7</comment>
        <translation>Se ha producido un error de archivo.
El archivo X
no se puede eliminar.</translation>
    </message>
    <message>
        <source>Cannot open EDS report file</source>
        <comment>8</comment>
        <translation>No se puede abrir el archivo de informe EDS</translation>
    </message>
    <message>
        <source>Korvane has encountered one or more invalid EDS files.
These files cannot be used by Korvane. 
Would you like these files removed from your system?</source>
        <comment>9</comment>
        <translation>Korvane ha encontrado uno o más archivos EDS no válidos.
Korvane no puede utilizar estos archivos. 
¿Desea eliminar estos archivos de su sistema?</translation>
    </message>
    <message>
        <source>All Electronic data sheet files were
found to be valid and consistent.</source>
        <comment>10</comment>
        <translation>Todas las hojas de datos electrónicas se han
comprobado y son válidas y coherentes.</translation>
    </message>
    <message>
        <source>Korvane Message</source>
        <comment>11</comment>
        <translation>Mensaje de Korvane</translation>
    </message>
    <message>
        <source>Not Connected</source>
        <comment>12</comment>
        <translation>No conectado</translation>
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
Sin título
Archivo de parámetros
Archivo de parámetros de Korvane(*.kpf)
.kpf
KorvaneParamFile
Archivo de parámetros de Korvane</translation>
    </message>
    <message>
        <source>Properties</source>
        <comment>1109</comment>
        <translation>Propiedades</translation>
    </message>
    <message>
        <source>Drive &amp;Parameters	F6</source>
        <comment>32772</comment>
        <translation>&amp;Parámetros del variador	F6</translation>
    </message>
    <message>
        <source>Drive &amp;Status	F7</source>
        <comment>32773</comment>
        <translation>&amp;Estado del variador	F7</translation>
    </message>
    <message>
        <source>The file X
can no longer be found.</source>
        <comment>32774</comment>
        <translation>El archivo X
ya no se encuentra.</translation>
    </message>
    <message>
        <source>Activate the Monitor window</source>
        <comment>32775</comment>
        <translation>Activar la ventana de monitorización</translation>
    </message>
    <message>
        <source>Close the active parameter file 
Close</source>
        <comment>32776</comment>
        <translation>Cerrar el archivo de parámetros activo 
Cerrar</translation>
    </message>
    <message>
        <source>&amp;Groups</source>
        <comment>32777</comment>
        <translation>&amp;Grupos</translation>
    </message>
    <message>
        <source>Create a new parameter list
New</source>
        <comment>32778</comment>
        <translation>Crear una lista de parámetros nueva
Nuevo</translation>
    </message>
    <message>
        <source>Open an existing parameter list
Open</source>
        <comment>32779</comment>
        <translation>Abrir una lista de parámetros existente
Abrir</translation>
    </message>
    <message>
        <source>Save the current parameter list to a file
Save</source>
        <comment>32780</comment>
        <translation>Guardar la lista de parámetros actual en un archivo
Guardar</translation>
    </message>
    <message>
        <source>Save the active parameter document with a new name
Save As</source>
        <comment>32781</comment>
        <translation>Guardar el documento de parámetros activo con otro nombre
Guardar como</translation>
    </message>
    <message>
        <source>Display an editable properties dialog for the current parameter file
Drive Info</source>
        <comment>32782</comment>
        <translation>Mostrar las propiedades editables del archivo de parámetros actual
Info. del variador</translation>
    </message>
    <message>
        <source>Convert the current parameter file to one, which supports a different drive
Convert</source>
        <comment>32783</comment>
        <translation>Convertir el archivo de parámetros actual para otro variador
Convertir</translation>
    </message>
    <message>
        <source>Communications tasks are in progress
Do you want to abort these tasks?</source>
        <comment>32784</comment>
        <translation>Hay tareas de comunicación en curso
¿Desea cancelar estas tareas?</translation>
    </message>
    <message>
        <source>Are you sure you want this file removed?
If you answer yes then the file will be removed
when the EDS maintenance tool is exited.</source>
        <comment>32785</comment>
        <translation>¿Seguro que desea eliminar este archivo?
Si responde que sí, el archivo se eliminará al
salir de la herramienta de mantenimiento de EDS.</translation>
    </message>
    <message>
        <source>The requested files will be added when
the EDS maintenance tool is exited.
Would you like Korvane to remove the
source files at that time?</source>
        <comment>32786</comment>
        <translation>Los archivos solicitados se añadirán al salir
de la herramienta de mantenimiento de EDS.
¿Desea que Korvane elimine entonces los
archivos de origen?</translation>
    </message>
    <message>
        <source>&amp;Copy	Ctrl+C</source>
        <comment>32788</comment>
        <translation>&amp;Copiar	Ctrl+C</translation>
    </message>
    <message>
        <source>S&amp;elected Default</source>
        <comment>32789</comment>
        <translation>Selección a valor pr&amp;edeterminado</translation>
    </message>
    <message>
        <source>Set up print options
Print Options</source>
        <comment>32790</comment>
        <translation>Configurar las opciones de impresión
Opciones de impresión</translation>
    </message>
    <message>
        <source>Send all parameter values to the drive
All To Drive</source>
        <comment>32791</comment>
        <translation>Enviar todos los valores de parámetros al variador
Todos al variador</translation>
    </message>
    <message>
        <source>Receive all parameter values from the drive
All From Drive</source>
        <comment>32792</comment>
        <translation>Recibir todos los valores de parámetros del variador
Todos del variador</translation>
    </message>
    <message>
        <source>Stop all current communications operations
Stop Comms</source>
        <comment>32793</comment>
        <translation>Detener todas las operaciones de comunicación en curso
Detener comunicación</translation>
    </message>
    <message>
        <source>Selected T&amp;o Drive</source>
        <comment>32794</comment>
        <translation>Selección &amp;al variador</translation>
    </message>
    <message>
        <source>Selected F&amp;rom Drive</source>
        <comment>32795</comment>
        <translation>Selección &amp;del variador</translation>
    </message>
    <message>
        <source>Selected T&amp;o Drive</source>
        <comment>32797</comment>
        <translation>Selección &amp;al variador</translation>
    </message>
    <message>
        <source>Selected F&amp;rom Drive</source>
        <comment>32798</comment>
        <translation>Selección &amp;del variador</translation>
    </message>
    <message>
        <source>&amp;Options...</source>
        <comment>32799</comment>
        <translation>&amp;Opciones...</translation>
    </message>
    <message>
        <source>&amp;EDS Maintenance...</source>
        <comment>32800</comment>
        <translation>&amp;Mantenimiento de EDS...</translation>
    </message>
    <message>
        <source>St&amp;art	F9</source>
        <comment>32808</comment>
        <translation>&amp;Arrancar	F9</translation>
    </message>
    <message>
        <source>St&amp;op	F10</source>
        <comment>32809</comment>
        <translation>&amp;Detener	F10</translation>
    </message>
    <message>
        <source>&amp;Speed Mode	F11</source>
        <comment>32810</comment>
        <translation>Modo de &amp;velocidad	F11</translation>
    </message>
    <message>
        <source>&amp;Torque Mode	F12</source>
        <comment>32811</comment>
        <translation>Modo de &amp;par	F12</translation>
    </message>
    <message>
        <source>&amp;Properties</source>
        <comment>32817</comment>
        <translation>&amp;Propiedades</translation>
    </message>
    <message>
        <source>&amp;Properties</source>
        <comment>32818</comment>
        <translation>&amp;Propiedades</translation>
    </message>
    <message>
        <source>Never</source>
        <comment>32819</comment>
        <translation>Nunca</translation>
    </message>
    <message>
        <source>Last KPE update :</source>
        <comment>32820</comment>
        <translation>Última actualización KPE :</translation>
    </message>
    <message>
        <source>Set all parameteres to their default values
All Default</source>
        <comment>32821</comment>
        <translation>Poner todos los parámetros a sus valores predeterminados
Todos predeterminados</translation>
    </message>
    <message>
        <source>Activate the Drive Connections window
Connections window</source>
        <comment>32822</comment>
        <translation>Activar la ventana de conexión con el variador
Ventana de conexiones</translation>
    </message>
    <message>
        <source>There is currently no parameter file open.
Korvane can create a new file, filled with 
default values to support the connected drive.</source>
        <comment>50000</comment>
        <translation>No hay ningún archivo de parámetros abierto.
Korvane puede crear un archivo nuevo, con 
valores predeterminados, para el variador conectado.</translation>
    </message>
    <message>
        <source>One of Korvane&apos;s electronic data sheets has become corrupt.
Korvane can therefore, not perform the requested operation.
</source>
        <comment>50001</comment>
        <translation>Una de las hojas de datos electrónicas de Korvane está dañada.
Por ello, Korvane no puede realizar la operación solicitada.
</translation>
    </message>
    <message>
        <source>Software Version</source>
        <comment>50002</comment>
        <translation>Versión de software</translation>
    </message>
    <message>
        <source>Korvane Parameter files</source>
        <comment>50003</comment>
        <translation>Archivos de parámetros de Korvane</translation>
    </message>
    <message>
        <source>The requested file is not a valid parameter file</source>
        <comment>50005</comment>
        <translation>El archivo solicitado no es un archivo de parámetros válido</translation>
    </message>
    <message>
        <source>The requested parameter file was created
using an electronic data sheet file that cannot
be found on this system.

Please contact your drive supplier and request an
EDS for the following drive:
</source>
        <comment>50006</comment>
        <translation>El archivo de parámetros solicitado se creó
con una hoja de datos electrónica que no se
encuentra en este sistema.

Póngase en contacto con su proveedor del variador y solicite
la EDS del siguiente variador:
</translation>
    </message>
    <message>
        <source>The requested parameter file or the electronic 
data sheet which supports it is corrupted.</source>
        <comment>50007</comment>
        <translation>El archivo de parámetros solicitado o la hoja de datos 
electrónica que lo admite está dañado.</translation>
    </message>
    <message>
        <source>Korvane</source>
        <comment>50008</comment>
        <translation>Korvane</translation>
    </message>
    <message>
        <source>A file error has occurred</source>
        <comment>50009</comment>
        <translation>Se ha producido un error de archivo</translation>
    </message>
    <message>
        <source>&amp;All Parameters</source>
        <comment>50010</comment>
        <translation>&amp;Todos los parámetros</translation>
    </message>
    <message>
        <source>Default = </source>
        <comment>50011</comment>
        <translation>Predeterminado = </translation>
    </message>
    <message>
        <source>Range = </source>
        <comment>50013</comment>
        <translation>Rango = </translation>
    </message>
    <message>
        <source>Save changes to parameter file?</source>
        <comment>50015</comment>
        <translation>¿Guardar los cambios en el archivo de parámetros?</translation>
    </message>
    <message>
        <source>Minimum and maximum values are indicated in the status bar.
You will note that the number entered is out of range for the
specified parameter

The parameter will be reset to its previous value.</source>
        <comment>50016</comment>
        <translation>Los valores mínimo y máximo se indican en la barra de estado.
El número introducido está fuera del rango del
parámetro indicado.

El parámetro volverá a su valor anterior.</translation>
    </message>
    <message>
        <source>Print All Parameters||Print Modified Parameters||Print Modifiable Screen List Parameters</source>
        <comment>50017</comment>
        <translation>Imprimir todos los parámetros||Imprimir parámetros modificados||Imprimir parámetros modificables de la lista de pantalla</translation>
    </message>
    <message>
        <source>||</source>
        <comment>50018</comment>
        <translation>||</translation>
    </message>
    <message>
        <source>Page</source>
        <comment>50019</comment>
        <translation>Página</translation>
    </message>
    <message>
        <source>Of</source>
        <comment>50020</comment>
        <translation>de</translation>
    </message>
    <message>
        <source>Serial Number:</source>
        <comment>50021</comment>
        <translation>Número de serie:</translation>
    </message>
    <message>
        <source>Location:</source>
        <comment>50022</comment>
        <translation>Ubicación:</translation>
    </message>
    <message>
        <source>Comments:</source>
        <comment>50023</comment>
        <translation>Comentarios:</translation>
    </message>
    <message>
        <source>Parameter Values:</source>
        <comment>50024</comment>
        <translation>Valores de parámetros:</translation>
    </message>
    <message>
        <source>None||Odd||Even</source>
        <comment>50025</comment>
        <translation>Ninguna||Impar||Par</translation>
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
        <translation>No se ha encontrado ningún variador en esa dirección</translation>
    </message>
    <message>
        <source>The drive for which the currently open parameter file was created,
and the drive which Korvane is connected to are of different types.
would you like Korvane to create a new file to support the connected drive?</source>
        <comment>50030</comment>
        <translation>El variador para el que se creó el archivo de parámetros abierto
y el variador al que está conectado Korvane son de tipos diferentes.
¿Desea que Korvane cree un archivo nuevo para el variador conectado?</translation>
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
        <translation>Error de comunicación -1 - El variador ya no responde
al intentar acceder al parámetro - </translation>
    </message>
    <message>
        <source>Comms Error - A communications error has occurred
attempting to access the parameter -</source>
        <comment>50038</comment>
        <translation>Error de comunicación - Se ha producido un error de comunicación
al intentar acceder al parámetro -</translation>
    </message>
    <message>
        <source>Failed to open Comms Channel</source>
        <comment>50039</comment>
        <translation>No se ha podido abrir el canal de comunicación</translation>
    </message>
    <message>
        <source>Text Files</source>
        <comment>50040</comment>
        <translation>Archivos de texto</translation>
    </message>
    <message>
        <source>The selected parameter is read-only.
Read-only parameters may not be edited.</source>
        <comment>50041</comment>
        <translation>El parámetro seleccionado es de solo lectura.
Los parámetros de solo lectura no se pueden editar.</translation>
    </message>
    <message>
        <source>Korvane does not allow editing of 
multiple parameters simultaneously.</source>
        <comment>50042</comment>
        <translation>Korvane no permite editar 
varios parámetros a la vez.</translation>
    </message>
    <message>
        <source>Electronic data sheet files</source>
        <comment>50044</comment>
        <translation>Archivos de hojas de datos electrónicas</translation>
    </message>
    <message>
        <source>One or more out of date electronic data sheet 
files have been found on this system.
These files are not needed by Korvane.
Would you like these files removed?</source>
        <comment>50045</comment>
        <translation>Se han encontrado en este sistema uno o más archivos 
de hojas de datos electrónicas obsoletos.
Korvane no necesita estos archivos.
¿Desea eliminarlos?</translation>
    </message>
    <message>
        <source>Information</source>
        <comment>50046</comment>
        <translation>Información</translation>
    </message>
    <message>
        <source>A report will be generated when the 
EDS maintenance tool is exited</source>
        <comment>50047</comment>
        <translation>Se generará un informe al salir de la 
herramienta de mantenimiento de EDS</translation>
    </message>
    <message>
        <source>Don&apos;t Show this message again</source>
        <comment>50048</comment>
        <translation>No volver a mostrar este mensaje</translation>
    </message>
    <message>
        <source>Always create a new, default filled, file.</source>
        <comment>50049</comment>
        <translation>Crear siempre un archivo nuevo con valores predeterminados.</translation>
    </message>
    <message>
        <source>Check that all cable connections are secure 
and that the drive is not running and try again.</source>
        <comment>50050</comment>
        <translation>Compruebe que todas las conexiones de cable estén bien fijadas 
y que el variador no esté en marcha, y vuelva a intentarlo.</translation>
    </message>
    <message>
        <source>This version of Korvane does not support all of
the electronic data sheets resident on this machine
Please contact your drive supplier and enquire
about a newer version of Korvane.</source>
        <comment>50051</comment>
        <translation>Esta versión de Korvane no admite todas las
hojas de datos electrónicas instaladas en este equipo.
Póngase en contacto con su proveedor del variador y pregunte
por una versión más reciente de Korvane.</translation>
    </message>
    <message>
        <source>The requested parameter file is not
supported by this version of Korvane.
Please contact your drive supplier and
enquire about a newer version of Korvane.</source>
        <comment>50052</comment>
        <translation>El archivo de parámetros solicitado no es
compatible con esta versión de Korvane.
Póngase en contacto con su proveedor del variador y
pregunte por una versión más reciente de Korvane.</translation>
    </message>
    <message>
        <source>R/W</source>
        <comment>50053</comment>
        <translation>L/E</translation>
    </message>
    <message>
        <source>Screen</source>
        <comment>50054</comment>
        <translation>Pantalla</translation>
    </message>
    <message>
        <source>Description</source>
        <comment>50055</comment>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Value</source>
        <comment>50056</comment>
        <translation>Valor</translation>
    </message>
    <message>
        <source>Unit</source>
        <comment>50057</comment>
        <translation>Unidad</translation>
    </message>
    <message>
        <source>There is currently no drive connection.
Would you like to connect to a drive?</source>
        <comment>50058</comment>
        <translation>Actualmente no hay conexión con ningún variador.
¿Desea conectarse a un variador?</translation>
    </message>
    <message>
        <source>Error</source>
        <comment>50059</comment>
        <translation>Error</translation>
    </message>
    <message>
        <source>Warning</source>
        <comment>50060</comment>
        <translation>Advertencia</translation>
    </message>
    <message>
        <source>** LIMP MODE **</source>
        <comment>50061</comment>
        <translation>** MODO DEGRADADO **</translation>
    </message>
    <message>
        <source>Korvane was unable to locate
any electronic data sheet information.
The performance of this product will be
severely limited unless steps are taken
to remedy this situation.</source>
        <comment>50062</comment>
        <translation>Korvane no ha podido encontrar
ninguna hoja de datos electrónica.
El funcionamiento de este producto estará
muy limitado mientras no se tomen medidas
para solucionar esta situación.</translation>
    </message>
    <message>
        <source>Motor Manufacturer</source>
        <comment>50063</comment>
        <translation>Fabricante del motor</translation>
    </message>
    <message>
        <source>Motor Model</source>
        <comment>50064</comment>
        <translation>Modelo del motor</translation>
    </message>
    <message>
        <source>Motor Wiring</source>
        <comment>50065</comment>
        <translation>Conexión del motor</translation>
    </message>
    <message>
        <source>Could not open file for writing</source>
        <comment>50066</comment>
        <translation>No se ha podido abrir el archivo para escritura</translation>
    </message>
    <message>
        <source>A file error has occurred 
while trying to save the file.</source>
        <comment>50067</comment>
        <translation>Se ha producido un error de archivo 
al intentar guardar el archivo.</translation>
    </message>
    <message>
        <source>A file error occurred while parsing</source>
        <comment>50068</comment>
        <translation>Se ha producido un error de archivo durante el análisis</translation>
    </message>
    <message>
        <source>New Parameter File</source>
        <comment>50070</comment>
        <translation>Nuevo archivo de parámetros</translation>
    </message>
    <message>
        <source>Convert Parameter File To...</source>
        <comment>50071</comment>
        <translation>Convertir archivo de parámetros a...</translation>
    </message>
    <message>
        <source>The requested file was created using an
electronic data sheet of a lower version
than can be found on this system.
Would you like to convert the file into a 
form acceptable for use on this system?</source>
        <comment>50073</comment>
        <translation>El archivo solicitado se creó con una
hoja de datos electrónica de versión inferior
a la que hay en este sistema.
¿Desea convertir el archivo a un 
formato utilizable en este sistema?</translation>
    </message>
    <message>
        <source>Your preferred language is not supported in the
electronic data sheet for the drive being worked 
with in the TABNAME window. 
All parameter names, help texts, enumerations and 
units will be displayed in the TABNAME window 
in LANGNAME </source>
        <comment>50074</comment>
        <translation>Su idioma preferido no está disponible en la
hoja de datos electrónica del variador con el que se trabaja 
en la ventana TABNAME. 
Todos los nombres de parámetros, textos de ayuda, enumeraciones y 
unidades se mostrarán en la ventana TABNAME 
en LANGNAME </translation>
    </message>
    <message>
        <source>model size and/or software version</source>
        <comment>50075</comment>
        <translation>tamaño de modelo y/o versión de software</translation>
    </message>
    <message>
        <source>The File X
will replace an existing file that has a later 
EDS version number.

Are you sure that you want to replace this file?</source>
        <comment>50076</comment>
        <translation>El archivo X
reemplazará a un archivo existente con un número 
de versión EDS posterior.

¿Seguro que desea reemplazar este archivo?</translation>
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
        <translation>El archivo solicitado se creó con una
hoja de datos electrónica de versión superior
a la que hay en este sistema.
Le recomendamos que se ponga en contacto con su proveedor del variador
y solicite la EDS más reciente.

Mientras tanto, ¿desea convertir el 
archivo de parámetros a un formato 
utilizable en este sistema?</translation>
    </message>
    <message>
        <source>.</source>
        <comment>50078</comment>
        <translation>,</translation>
    </message>
    <message>
        <source>English</source>
        <comment>50079</comment>
        <translation>Inglés</translation>
    </message>
    <message>
        <source>Spanish</source>
        <comment>50080</comment>
        <translation>Español</translation>
    </message>
    <message>
        <source>German</source>
        <comment>50081</comment>
        <translation>Alemán</translation>
    </message>
    <message>
        <source>Motor</source>
        <comment>50082</comment>
        <translation>Motor</translation>
    </message>
    <message>
        <source>Keyboard</source>
        <comment>50083</comment>
        <translation>Teclado</translation>
    </message>
    <message>
        <source>Speed</source>
        <comment>50084</comment>
        <translation>Velocidad</translation>
    </message>
    <message>
        <source>Torque</source>
        <comment>50085</comment>
        <translation>Par</translation>
    </message>
    <message>
        <source>Status</source>
        <comment>50086</comment>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Parameters</source>
        <comment>50087</comment>
        <translation>Parámetros</translation>
    </message>
    <message>
        <source>Comms Error</source>
        <comment>50088</comment>
        <translation>Error de comunicación</translation>
    </message>
    <message>
        <source>An unrecognised enumeration value has been encountered.
Please contact Zentrik Electronics about this problem.
Parameter = PARAMNAME
Enumeration number =  ENUMNUM</source>
        <comment>50090</comment>
        <translation>Se ha encontrado un valor de enumeración no reconocido.
Póngase en contacto con Zentrik Electronics por este problema.
Parámetro = PARAMNAME
Número de enumeración =  ENUMNUM</translation>
    </message>
    <message>
        <source>Cannot find the string X</source>
        <comment>50091</comment>
        <translation>No se encuentra la cadena X</translation>
    </message>
    <message>
        <source>Speed Mode</source>
        <comment>50092</comment>
        <translation>Modo velocidad</translation>
    </message>
    <message>
        <source>Torque Mode</source>
        <comment>50093</comment>
        <translation>Modo par</translation>
    </message>
    <message>
        <source>Korvane will now exit so that 
this setting can take effect.</source>
        <comment>50095</comment>
        <translation>Korvane se cerrará ahora para que 
esta configuración surta efecto.</translation>
    </message>
    <message>
        <source>Error loading language specific DLL
All text will appear in English.
Please re-install Korvane.</source>
        <comment>50096</comment>
        <translation>Error al cargar la biblioteca de idioma
Todos los textos aparecerán en inglés.
Vuelva a instalar Korvane.</translation>
    </message>
    <message>
        <source>You are about to overwrite all parameter values on the connected drive.
Are you sure you want to do that?</source>
        <comment>50097</comment>
        <translation>Está a punto de sobrescribir todos los valores de parámetros del variador conectado.
¿Seguro que desea hacerlo?</translation>
    </message>
    <message>
        <source>Distributed by</source>
        <comment>50098</comment>
        <translation>Distribuido por</translation>
    </message>
    <message>
        <source>READ-WRITE</source>
        <comment>50101</comment>
        <translation>LECTURA-ESCRITURA</translation>
    </message>
    <message>
        <source>READ-ONLY</source>
        <comment>50102</comment>
        <translation>SOLO LECTURA</translation>
    </message>
    <message>
        <source>WRITE-ONLY</source>
        <comment>50103</comment>
        <translation>SOLO ESCRITURA</translation>
    </message>
    <message>
        <source>CONSTANT</source>
        <comment>50105</comment>
        <translation>CONSTANTE</translation>
    </message>
    <message>
        <source>Special Values:</source>
        <comment>50107</comment>
        <translation>Valores especiales:</translation>
    </message>
    <message>
        <source>Enumerations:</source>
        <comment>50109</comment>
        <translation>Enumeraciones:</translation>
    </message>
    <message>
        <source>Modified</source>
        <comment>50113</comment>
        <translation>Modificado</translation>
    </message>
    <message>
        <source>Copy Shor&amp;tcut</source>
        <comment>50114</comment>
        <translation>Copiar acce&amp;so directo</translation>
    </message>
    <message>
        <source>Application</source>
        <comment>50115</comment>
        <translation>Aplicación</translation>
    </message>
    <message>
        <source>Created</source>
        <comment>50117</comment>
        <translation>Creado</translation>
    </message>
    <message>
        <source>P&amp;roperties</source>
        <comment>50118</comment>
        <translation>P&amp;ropiedades</translation>
    </message>
    <message>
        <source>Language DLL</source>
        <comment>50119</comment>
        <translation>Biblioteca de idioma</translation>
    </message>
    <message>
        <source>Add to &amp;Favorites</source>
        <comment>50120</comment>
        <translation>Agregar a &amp;Favoritos</translation>
    </message>
    <message>
        <source>Add to &amp;Desktop</source>
        <comment>50121</comment>
        <translation>Agregar al &amp;escritorio</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <comment>50122</comment>
        <translation>&amp;Abrir</translation>
    </message>
    <message>
        <source>Korvane was closed by the system while the parameter file
%1
had unsaved changes. They were kept in the recovery copy
%2
Would you like to open the recovery copy now?</source>
        <comment>51000</comment>
        <translation>El sistema cerró Korvane mientras el archivo de parámetros
%1
tenía cambios sin guardar. Se conservaron en la copia de recuperación
%2
¿Desea abrir ahora la copia de recuperación?</translation>
    </message>
    <message>
        <source>Untitled</source>
        <comment>51001</comment>
        <translation>Sin título</translation>
    </message>
    <message>
        <source>The drive address must be a number from 1 to 247.</source>
        <comment>51002</comment>
        <translation>La dirección del variador debe ser un número del 1 al 247.</translation>
    </message>
    <message>
        <source>The port number must be a number from 1 to 65535.</source>
        <comment>51003</comment>
        <translation>El número de puerto debe ser un número del 1 al 65535.</translation>
    </message>
    <message>
        <source>The baud rate must be a whole number, for example 9600 or 19200.</source>
        <comment>51004</comment>
        <translation>La velocidad en baudios debe ser un número entero, por ejemplo 9600 o 19200.</translation>
    </message>
    <message>
        <source>Enter the IP address or the host name of the drive.</source>
        <comment>51005</comment>
        <translation>Introduzca la dirección IP o el nombre de host del variador.</translation>
    </message>
    <message>
        <source>The drive did not store these parameters; their new values will be lost when it is switched off:</source>
        <comment>51006</comment>
        <translation>El variador no ha guardado estos parámetros; sus nuevos valores se perderán al apagarlo:</translation>
    </message>
    <message>
        <source>KB Free</source>
        <comment>51007</comment>
        <translation>KB libres</translation>
    </message>
    <message>
        <source>The drive at that address refused to identify itself:
exception %1 - %2</source>
        <comment>51008</comment>
        <translation>El variador de esa dirección se ha negado a identificarse:
excepción %1 - %2</translation>
    </message>
    <message>
        <source>the drive does not support this request</source>
        <comment>51009</comment>
        <translation>el variador no admite esta petición</translation>
    </message>
    <message>
        <source>the drive does not have the register asked for</source>
        <comment>51010</comment>
        <translation>el variador no tiene el registro solicitado</translation>
    </message>
    <message>
        <source>the drive does not accept the value sent</source>
        <comment>51011</comment>
        <translation>el variador no acepta el valor enviado</translation>
    </message>
    <message>
        <source>the drive reports a failure</source>
        <comment>51012</comment>
        <translation>el variador informa de un fallo</translation>
    </message>
    <message>
        <source>the drive is busy; try again later</source>
        <comment>51013</comment>
        <translation>el variador está ocupado; inténtelo más tarde</translation>
    </message>
    <message>
        <source>the drive refused the request</source>
        <comment>51014</comment>
        <translation>el variador ha rechazado la petición</translation>
    </message>
    <message>
        <source>line %d</source>
        <comment>51041</comment>
        <translation>línea %d</translation>
    </message>
    <message>
        <source>no such file</source>
        <comment>51042</comment>
        <translation>el archivo no existe</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <comment>51043</comment>
        <translation>no es un archivo normal</translation>
    </message>
    <message>
        <source>larger than %d MB, the most this program reads</source>
        <comment>51044</comment>
        <translation>mayor de %d MB, el máximo que lee este programa</translation>
    </message>
    <message>
        <source>the folder does not exist</source>
        <comment>51045</comment>
        <translation>la carpeta no existe</translation>
    </message>
    <message>
        <source>the name is that of a folder</source>
        <comment>51046</comment>
        <translation>el nombre es el de una carpeta</translation>
    </message>
    <message>
        <source>the file already exists (another program made it meanwhile)</source>
        <comment>51047</comment>
        <translation>el archivo ya existe (otro programa lo ha creado entretanto)</translation>
    </message>
    <message>
        <source>another program is writing the file; try again when it has finished</source>
        <comment>51048</comment>
        <translation>otro programa está escribiendo el archivo; vuelva a intentarlo cuando haya terminado</translation>
    </message>
    <message>
        <source>the value of %s has %d characters; a number may have at most %d</source>
        <comment>51049</comment>
        <translation>el valor de %s tiene %d caracteres; un número puede tener como máximo %d</translation>
    </message>
    <message>
        <source>Nothing has been written to the drive.
The open parameter file was made for another drive, so Korvane has opened a new file for the connected drive, filled with default values.
Enter the values you want in it, or open a file made for this drive, then send the values to the drive again.</source>
        <comment>51060</comment>
        <translation>No se ha escrito nada en el variador.
El archivo de parámetros abierto se creó para otro variador, por lo que Korvane ha abierto un archivo nuevo para el variador conectado, con los valores por defecto.
Introduzca en él los valores que desee, o abra un archivo creado para este variador, y vuelva a enviar los valores al variador.</translation>
    </message>
    <message>
        <source>Nothing has been written to the drive.
The open parameter file has been converted for the connected drive.
Check the converted values (File &gt; Conversion Report), then send them to the drive again.</source>
        <comment>51061</comment>
        <translation>No se ha escrito nada en el variador.
El archivo de parámetros abierto se ha convertido para el variador conectado.
Compruebe los valores convertidos (Archivo &gt; Informe de conversión) y vuelva a enviarlos al variador.</translation>
    </message>
    <message>
        <source>Choose a serial port from the list, or type the path of a serial device such as /dev/ttyUSB0.</source>
        <comment>51071</comment>
        <translation>Elija un puerto serie de la lista o escriba la ruta de un dispositivo serie, por ejemplo /dev/ttyUSB0.</translation>
    </message>
    <message>
        <source>The time-out must be a number of milliseconds from 10 to 60000.</source>
        <comment>51072</comment>
        <translation>El tiempo de espera debe ser un número de milisegundos del 10 al 60000.</translation>
    </message>
    <message>
        <source>The retries must be a number from 0 to 15.</source>
        <comment>51073</comment>
        <translation>Los reintentos deben ser un número del 0 al 15.</translation>
    </message>
    <message>
        <source>Connection refused by %1</source>
        <comment>51074</comment>
        <translation>Conexión rechazada por %1</translation>
    </message>
    <message>
        <source>No route to host %1</source>
        <comment>51075</comment>
        <translation>No hay ruta hasta el host %1</translation>
    </message>
    <message>
        <source>No connection to %1 within %2 s</source>
        <comment>51076</comment>
        <translation>Sin conexión con %1 en %2 s</translation>
    </message>
    <message>
        <source>no answer from drive address %1 at %2 within %3 s</source>
        <comment>51077</comment>
        <translation>sin respuesta de la dirección de variador %1 en %2 en %3 s</translation>
    </message>
    <message>
        <source>no answer from the drive at %1 within %2 s</source>
        <comment>51078</comment>
        <translation>sin respuesta del variador en %1 en %2 s</translation>
    </message>
    <message>
        <source>Could not connect to %1:
%2</source>
        <comment>51079</comment>
        <translation>No se pudo conectar con %1:
%2</translation>
    </message>
    <message>
        <source>These parameters were not read: the connection to the drive cannot carry their values.</source>
        <comment>51150</comment>
        <translation>Estos parámetros no se han leído: la conexión con el accionamiento no puede transmitir sus valores.</translation>
    </message>
    <message>
        <source>These parameters were not written to the drive: the connection to the drive cannot carry their values.</source>
        <comment>51151</comment>
        <translation>Estos parámetros no se han escrito en el accionamiento: la conexión con el accionamiento no puede transmitir sus valores.</translation>
    </message>
    <message>
        <source>Meshlane carries 16-bit values only</source>
        <comment>51152</comment>
        <translation>Meshlane solo transmite valores de 16 bits</translation>
    </message>
    <message>
        <source>no connection carries values of this data type</source>
        <comment>51153</comment>
        <translation>ninguna conexión transmite valores de este tipo de datos</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <comment>51800</comment>
        <translation>%1 de %2</translation>
    </message>
    <message>
        <source>Read %1 parameters</source>
        <comment>51801</comment>
        <translation>%1 parámetros leídos</translation>
    </message>
    <message>
        <source>Read %1 parameter</source>
        <comment>51802</comment>
        <translation>%1 parámetro leído</translation>
    </message>
    <message>
        <source>Wrote %1 parameters</source>
        <comment>51803</comment>
        <translation>%1 parámetros escritos</translation>
    </message>
    <message>
        <source>Wrote %1 parameter</source>
        <comment>51804</comment>
        <translation>%1 parámetro escrito</translation>
    </message>
    <message>
        <source>Compared %1 parameters</source>
        <comment>51805</comment>
        <translation>%1 parámetros comparados</translation>
    </message>
    <message>
        <source>Compared %1 parameter</source>
        <comment>51806</comment>
        <translation>%1 parámetro comparado</translation>
    </message>
    <message>
        <source>%1 not stored: %2</source>
        <comment>51807</comment>
        <translation>%1 sin guardar: %2</translation>
    </message>
    <message>
        <source>stopped</source>
        <comment>51808</comment>
        <translation>interrumpido</translation>
    </message>
    <message>
        <source>stopped at %1</source>
        <comment>51809</comment>
        <translation>interrumpido en %1</translation>
    </message>
    <message>
        <source>%1 differ</source>
        <comment>51810</comment>
        <translation>%1 distintos</translation>
    </message>
    <message>
        <source>no differences</source>
        <comment>51811</comment>
        <translation>sin diferencias</translation>
    </message>
    <message>
        <source>The decimal separator is &quot;%1&quot;, as in %2.

The parameter keeps its previous value.</source>
        <comment>51812</comment>
        <translation>El separador decimal es &quot;%1&quot;, como en %2.

El parámetro conserva su valor anterior.</translation>
    </message>
    <message>
        <source>The unit of this parameter is %1.

The parameter keeps its previous value.</source>
        <comment>51813</comment>
        <translation>La unidad de este parámetro es %1.

El parámetro conserva su valor anterior.</translation>
    </message>
    <message>
        <source>This parameter has no unit: type the number alone.

The parameter keeps its previous value.</source>
        <comment>51814</comment>
        <translation>Este parámetro no tiene unidad: escriba solo el número.

El parámetro conserva su valor anterior.</translation>
    </message>
    <message>
        <source>The text typed is not a number.

The parameter keeps its previous value.</source>
        <comment>51815</comment>
        <translation>El texto introducido no es un número.

El parámetro conserva su valor anterior.</translation>
    </message>
    <message>
        <source>Drive</source>
        <comment>51816</comment>
        <translation>Variador</translation>
    </message>
    <message>
        <source>Differs</source>
        <comment>51817</comment>
        <translation>Distinto</translation>
    </message>
    <message>
        <source>Type %1</source>
        <comment>51880</comment>
        <translation>Tipo %1</translation>
    </message>
    <message>
        <source>Model %1</source>
        <comment>51881</comment>
        <translation>Modelo %1</translation>
    </message>
    <message>
        <source>Answers, but not cleanly</source>
        <comment>51882</comment>
        <translation>Responde, pero no correctamente</translation>
    </message>
    <message>
        <source>Refuses the identification (exception %1)</source>
        <comment>51883</comment>
        <translation>Rechaza la identificación (excepción %1)</translation>
    </message>
    <message>
        <source>Yes</source>
        <comment>51884</comment>
        <translation>Sí</translation>
    </message>
    <message>
        <source>No</source>
        <comment>51885</comment>
        <translation>No</translation>
    </message>
    <message>
        <source>This value cannot be used for the search:
%1</source>
        <comment>51886</comment>
        <translation>Este valor no se puede usar para la búsqueda:
%1</translation>
    </message>
    <message>
        <source>Type at least one address to search, such as 192.168.0.20, 192.168.0.10-40 or 192.168.0.0/24.</source>
        <comment>51887</comment>
        <translation>Escriba al menos una dirección para buscar, por ejemplo 192.168.0.20, 192.168.0.10-40 o 192.168.0.0/24.</translation>
    </message>
    <message>
        <source>Choose at least one parity to search with.</source>
        <comment>51888</comment>
        <translation>Elija al menos una paridad para la búsqueda.</translation>
    </message>
    <message>
        <source># = value differs from the default</source>
        <comment>51900</comment>
        <translation># = el valor difiere del predeterminado</translation>
    </message>
    <message>
        <source>Save the current parameter list to a file
Save</source>
        <comment>57603</comment>
        <translation>Guardar la lista de parámetros actual en un archivo
Guardar</translation>
    </message>
    <message>
        <source>&amp;Print...	Ctrl+P</source>
        <comment>57607</comment>
        <translation>&amp;Imprimir...	Ctrl+P</translation>
    </message>
    <message>
        <source>Print current parameter list
Print</source>
        <comment>57608</comment>
        <translation>Imprimir la lista de parámetros actual
Imprimir</translation>
    </message>
    <message>
        <source>Print Pre&amp;view...</source>
        <comment>57609</comment>
        <translation>&amp;Vista preliminar...</translation>
    </message>
    <message>
        <source>Open this document</source>
        <comment>57616</comment>
        <translation>Abrir este documento</translation>
    </message>
    <message>
        <source>Open this document</source>
        <comment>57617</comment>
        <translation>Abrir este documento</translation>
    </message>
    <message>
        <source>Open this document</source>
        <comment>57618</comment>
        <translation>Abrir este documento</translation>
    </message>
    <message>
        <source>Open this document</source>
        <comment>57619</comment>
        <translation>Abrir este documento</translation>
    </message>
    <message>
        <source>Open this document</source>
        <comment>57620</comment>
        <translation>Abrir este documento</translation>
    </message>
    <message>
        <source>Open this document</source>
        <comment>57621</comment>
        <translation>Abrir este documento</translation>
    </message>
    <message>
        <source>Open this document</source>
        <comment>57622</comment>
        <translation>Abrir este documento</translation>
    </message>
    <message>
        <source>Open this document</source>
        <comment>57623</comment>
        <translation>Abrir este documento</translation>
    </message>
    <message>
        <source>Open this document</source>
        <comment>57624</comment>
        <translation>Abrir este documento</translation>
    </message>
    <message>
        <source>F&amp;ind...</source>
        <comment>57636</comment>
        <translation>&amp;Buscar...</translation>
    </message>
    <message>
        <source>Select A&amp;ll</source>
        <comment>57642</comment>
        <translation>Seleccionar &amp;todo</translation>
    </message>
    <message>
        <source>&amp;About Korvane</source>
        <comment>57664</comment>
        <translation>&amp;Acerca de Korvane</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <comment>57665</comment>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Windows Sockets initialisation failed.</source>
        <comment>59394</comment>
        <translation>Error al inicializar Windows Sockets.</translation>
    </message>
</context>
<context>
    <name>korvane::CLanguageSelectDlg</name>
    <message>
        <source>Language Select</source>
        <translation>Selección de idioma</translation>
    </message>
    <message>
        <source>Please choose a language from the options below</source>
        <translation>Elija un idioma de las opciones siguientes</translation>
    </message>
    <message>
        <source>All Korvane platform strings will be displayed in the choosen language</source>
        <translation>Todos los textos de Korvane se mostrarán en el idioma elegido</translation>
    </message>
</context>
<context>
    <name>korvane::CUserOptionsDlg</name>
    <message>
        <source>User Options</source>
        <translation>Opciones de usuario</translation>
    </message>
    <message>
        <source>Language Override</source>
        <translation>&amp;Idioma preferido</translation>
    </message>
    <message>
        <source>(Korvane will display all text in the override language until the operating system settings are changed to use a different language.)</source>
        <translation>(Korvane mostrará todos los textos en este idioma hasta que se cambie el idioma en la configuración del sistema operativo.)</translation>
    </message>
    <message>
        <source>Block reads</source>
        <translation>Lectura por bloques</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>korvane::CMainFrame</name>
    <message>
        <source>Toolbar</source>
        <translation>Barra de herramientas</translation>
    </message>
    <message>
        <source>Open a parameter file with File &gt; Open... or drop a .kpf file here.</source>
        <translation>Abra un archivo de parámetros con Archivo &gt; Abrir... o arrastre aquí un archivo .kpf.</translation>
    </message>
    <message>
        <source>Activate the Drive Parameters window
Drive Parameters</source>
        <translation>Activar la ventana Parámetros del variador
Parámetros del variador</translation>
    </message>
    <message>
        <source>Activate the Drive Status window
Drive Status</source>
        <translation>Activar la ventana Estado del variador
Estado del variador</translation>
    </message>
    <message>
        <source>&amp;Monitor Drives</source>
        <translation>&amp;Supervisar variadores</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Conectar</translation>
    </message>
    <message>
        <source>Add, remove and inspect the electronic data sheets
EDS Maintenance</source>
        <translation>Añadir, eliminar y examinar las hojas de datos electrónicas
Mantenimiento de EDS</translation>
    </message>
    <message>
        <source>Choose the language Korvane shows its texts in
Options</source>
        <translation>Elegir el idioma de los textos de Korvane
Opciones</translation>
    </message>
    <message>
        <source>Display program information, version number and copyright
About</source>
        <translation>Mostrar información del programa, número de versión y copyright
Acerca de</translation>
    </message>
    <message>
        <source>Quit the application; prompts to save documents
Exit</source>
        <translation>Salir de la aplicación; pregunta si se guardan los documentos
Salir</translation>
    </message>
    <message>
        <source>&amp;New...</source>
        <translation>&amp;Nuevo...</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>&amp;Abrir...</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Cerrar</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Guardar</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Guardar &amp;como...</translation>
    </message>
    <message>
        <source>Drive &amp;Information...</source>
        <translation>&amp;Información del variador...</translation>
    </message>
    <message>
        <source>Conve&amp;rt...</source>
        <translation>Conve&amp;rtir...</translation>
    </message>
    <message>
        <source>Display full pages
Print Preview</source>
        <translation>Mostrar páginas completas
Vista previa</translation>
    </message>
    <message>
        <source>Page Set&amp;up...</source>
        <translation>Con&amp;figurar página...</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimir</translation>
    </message>
    <message>
        <source>All &amp;Default</source>
        <translation>&amp;Todos por defecto</translation>
    </message>
    <message>
        <source>All &amp;To Drive</source>
        <translation>Todos &amp;al variador</translation>
    </message>
    <message>
        <source>All &amp;From Drive</source>
        <translation>Todos &amp;del variador</translation>
    </message>
    <message>
        <source>Stop &amp;Comms</source>
        <translation>&amp;Detener comunicación</translation>
    </message>
    <message>
        <source>Find &amp;Next</source>
        <translation>Buscar &amp;siguiente</translation>
    </message>
    <message>
        <source>Find &amp;Previous</source>
        <translation>Buscar &amp;anterior</translation>
    </message>
    <message>
        <source>Co&amp;mpare with Drive</source>
        <translation>Co&amp;mparar con el variador</translation>
    </message>
    <message>
        <source>Read the listed parameters from the drive and mark the ones that differ, without changing the file
Compare with Drive</source>
        <translation>Leer del variador los parámetros de la lista y marcar los que difieren, sin modificar el archivo
Comparar con el variador</translation>
    </message>
    <message>
        <source>&amp;Access</source>
        <translation>&amp;Acceso</translation>
    </message>
    <message>
        <source>&amp;Screen</source>
        <translation>&amp;Pantalla</translation>
    </message>
    <message>
        <source>&amp;Description</source>
        <translation>&amp;Descripción</translation>
    </message>
    <message>
        <source>&amp;Value</source>
        <translation>&amp;Valor</translation>
    </message>
    <message>
        <source>&amp;Unit</source>
        <translation>&amp;Unidad</translation>
    </message>
    <message>
        <source>&amp;Modified</source>
        <translation>&amp;Modificado</translation>
    </message>
    <message>
        <source>Trend</source>
        <translation>Tendencia</translation>
    </message>
    <message>
        <source>Show the trend of the drive&apos;s values
Trend</source>
        <translation>Mostrar la tendencia de los valores del variador
Tendencia</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copiar</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>Cor&amp;tar</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Pegar</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Deshacer</translation>
    </message>
    <message>
        <source>Next Window</source>
        <translation>Ventana siguiente</translation>
    </message>
    <message>
        <source>Previous Window</source>
        <translation>Ventana anterior</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Cerrar ventana</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Archivo</translation>
    </message>
    <message>
        <source>&amp;Parameters</source>
        <translation>&amp;Parámetros</translation>
    </message>
    <message>
        <source>&amp;Sort By</source>
        <translation>&amp;Ordenar por</translation>
    </message>
    <message>
        <source>&amp;Controls</source>
        <translation>&amp;Controles</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Ventana</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>A&amp;yuda</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Rehacer</translation>
    </message>
    <message>
        <source>&amp;Undo %1</source>
        <translation>&amp;Deshacer %1</translation>
    </message>
    <message>
        <source>&amp;Redo %1</source>
        <translation>&amp;Rehacer %1</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Edición</translation>
    </message>
    <message>
        <source>Conversion Re&amp;port...</source>
        <translation>&amp;Informe de conversión...</translation>
    </message>
    <message>
        <source>Show what the conversion did with each parameter
Conversion Report</source>
        <translation>Muestra lo que la conversión hizo con cada parámetro
Informe de conversión</translation>
    </message>
    <message>
        <source>&amp;Find Drives...</source>
        <translation>&amp;Buscar variadores...</translation>
    </message>
    <message>
        <source>Search a link for drives and connect to one of them
Find Drives</source>
        <translation>Buscar variadores en un enlace y conectar con uno de ellos
Buscar variadores</translation>
    </message>
    <message>
        <source>&amp;Favourites</source>
        <translation>&amp;Favoritos</translation>
    </message>
    <message>
        <source>Write &amp;History</source>
        <translation>&amp;Historial de escritura</translation>
    </message>
    <message>
        <source>List the values written to drives
Write History</source>
        <translation>Listar los valores escritos en los variadores
Historial de escritura</translation>
    </message>
</context>
<context>
    <name>CAboutDlg</name>
    <message>
        <source>About Korvane</source>
        <translation>Acerca de Korvane</translation>
    </message>
    <message>
        <source>Korvane - commissioning and parameter tool for variable-speed drives</source>
        <translation>Korvane - herramienta de puesta en marcha y parámetros para accionamientos de velocidad variable</translation>
    </message>
    <message>
        <source>Copyright © 2002-2026 Zentrik Electronics Ltd. All rights reserved.</source>
        <translation>Copyright © 2002-2026 Zentrik Electronics Ltd. Todos los derechos reservados.</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Versión:</translation>
    </message>
    <message>
        <source>Compiled:</source>
        <translation>Compilado:</translation>
    </message>
    <message>
        <source>Disk Space:</source>
        <translation>Espacio en disco:</translation>
    </message>
    <message>
        <source>Available Memory:</source>
        <translation>Memoria disponible:</translation>
    </message>
    <message>
        <source>&amp;Included Components:</source>
        <translation>Componentes &amp;incluidos:</translation>
    </message>
    <message>
        <source>Distributed by Zentrik Electronics Ltd</source>
        <translation>Distribuido por Zentrik Electronics Ltd</translation>
    </message>
</context>
<context>
    <name>korvane::CHLinkSheet</name>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Address (URL):</source>
        <translation>Dirección (URL):</translation>
    </message>
</context>
<context>
    <name>korvane::CHyperLink</name>
    <message>
        <source>The desktop already holds a link named &quot;%1&quot;.
Do you want to replace it?</source>
        <translation>El escritorio ya contiene un acceso directo llamado «%1».
¿Desea reemplazarlo?</translation>
    </message>
    <message>
        <source>The link could not be saved as
%1</source>
        <translation>No se pudo guardar el acceso directo como
%1</translation>
    </message>
</context>
<context>
    <name>korvane::CCheckConnectionDlg</name>
    <message>
        <source>Checking Connection...</source>
        <translation>Comprobando la conexión...</translation>
    </message>
    <message>
        <source>Waiting for the drive to answer...</source>
        <translation>Esperando la respuesta del variador...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>korvane::CDriveConnectionDlg</name>
    <message>
        <source>Drive Connection</source>
        <translation>Conexión con el variador</translation>
    </message>
    <message>
        <source>Connection &amp;Type</source>
        <translation>&amp;Tipo de conexión</translation>
    </message>
    <message>
        <source>Serial Port</source>
        <translation>Puerto serie</translation>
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
        <translation>&amp;Puerto</translation>
    </message>
    <message>
        <source>&amp;Baudrate</source>
        <translation>&amp;Velocidad (baudios)</translation>
    </message>
    <message>
        <source>Drive &amp;Address</source>
        <translation>&amp;Dirección del variador</translation>
    </message>
    <message>
        <source>1 to 247, or demo for the built-in demonstration drive</source>
        <translation>1 a 247, o demo para el variador de demostración integrado</translation>
    </message>
    <message>
        <source>P&amp;arity</source>
        <translation>P&amp;aridad</translation>
    </message>
    <message>
        <source>No serial port was found on this computer.</source>
        <translation>No se encontró ningún puerto serie en este ordenador.</translation>
    </message>
    <message>
        <source>&amp;IP Address</source>
        <translation>Dirección &amp;IP</translation>
    </message>
    <message>
        <source>IP address (192.168.0.20, fd00::20) or host name</source>
        <translation>Dirección IP (192.168.0.20, fd00::20) o nombre de host</translation>
    </message>
    <message>
        <source>Port &amp;Number</source>
        <translation>&amp;Número de puerto</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>A port from the list, or the path of a serial device such as /dev/ttyUSB0</source>
        <translation>Un puerto de la lista o la ruta de un dispositivo serie, por ejemplo /dev/ttyUSB0</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Avanzado</translation>
    </message>
    <message>
        <source>How long the link waits for the drive&apos;s answer, 10 to 60000 ms</source>
        <translation>Cuánto espera el enlace la respuesta del variador, de 10 a 60000 ms</translation>
    </message>
    <message>
        <source>Answer time-&amp;out (ms)</source>
        <translation>Tiempo de &amp;espera de respuesta (ms)</translation>
    </message>
    <message>
        <source>How often a request the drive did not answer is sent again, 0 to 15</source>
        <translation>Cuántas veces se reenvía una petición que el variador no respondió, de 0 a 15</translation>
    </message>
    <message>
        <source>&amp;Retries</source>
        <translation>&amp;Reintentos</translation>
    </message>
    <message>
        <source>&amp;Find Drives...</source>
        <translation>&amp;Buscar variadores...</translation>
    </message>
    <message>
        <source>Search the link for drives and connect to one of them</source>
        <translation>Buscar variadores en el enlace y conectar con uno de ellos</translation>
    </message>
</context>
<context>
    <name>korvane::CFindDrivesDlg</name>
    <message>
        <source>Find Drives</source>
        <translation>Buscar variadores</translation>
    </message>
    <message>
        <source>A port such as Com1, or the path of a serial device such as /dev/ttyUSB0</source>
        <translation>Un puerto como Com1 o la ruta de un dispositivo serie como /dev/ttyUSB0</translation>
    </message>
    <message>
        <source>&amp;Baud rates</source>
        <translation>&amp;Velocidades (baudios)</translation>
    </message>
    <message>
        <source>One or more baud rates, such as 9600, 19200</source>
        <translation>Una o varias velocidades, por ejemplo 9600, 19200</translation>
    </message>
    <message>
        <source>Parities</source>
        <translation>Paridades</translation>
    </message>
    <message>
        <source>&amp;Addresses</source>
        <translation>&amp;Direcciones</translation>
    </message>
    <message>
        <source>Drive addresses to ask, such as 1-247 or 1,5,10-20</source>
        <translation>Direcciones de variador a consultar, por ejemplo 1-247 o 1,5,10-20</translation>
    </message>
    <message>
        <source>&amp;Hosts</source>
        <translation>&amp;Hosts</translation>
    </message>
    <message>
        <source>Addresses with an optional port: 192.168.0.20:502, a range 192.168.0.10-40 or a network 192.168.0.0/24</source>
        <translation>Direcciones con puerto opcional: 192.168.0.20:502, un rango 192.168.0.10-40 o una red 192.168.0.0/24</translation>
    </message>
    <message>
        <source>&amp;Units</source>
        <translation>&amp;Unidades</translation>
    </message>
    <message>
        <source>Drive addresses (unit ids) to ask at each host, such as 1 or 1-247</source>
        <translation>Direcciones de variador (unit id) a consultar en cada host, por ejemplo 1 o 1-247</translation>
    </message>
    <message>
        <source>&amp;Endpoints</source>
        <translation>Puntos &amp;finales</translation>
    </message>
    <message>
        <source>Addresses with their ports: 192.168.0.20:48556, or ports 192.168.0.20:48556-48560</source>
        <translation>Direcciones con sus puertos: 192.168.0.20:48556 o puertos 192.168.0.20:48556-48560</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Buscar</translation>
    </message>
    <message>
        <source>St&amp;op</source>
        <translation>Dete&amp;ner</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Enlace</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Dirección</translation>
    </message>
    <message>
        <source>Drive Type</source>
        <translation>Tipo de variador</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Modelo</translation>
    </message>
    <message>
        <source>Software Version</source>
        <translation>Versión de software</translation>
    </message>
    <message>
        <source>Data Sheet</source>
        <translation>Hoja de datos</translation>
    </message>
    <message>
        <source>Searching...</source>
        <translation>Buscando...</translation>
    </message>
    <message>
        <source>Search stopped. Drives found: %1</source>
        <translation>Búsqueda detenida. Variadores encontrados: %1</translation>
    </message>
    <message>
        <source>Search finished. Drives found: %1</source>
        <translation>Búsqueda terminada. Variadores encontrados: %1</translation>
    </message>
    <message>
        <source>The link could not be used: %1</source>
        <translation>No se pudo usar el enlace: %1</translation>
    </message>
</context>
<context>
    <name>korvane::CPrintOptionsDlg</name>
    <message>
        <source>Page Setup</source>
        <translation>Configurar página</translation>
    </message>
    <message>
        <source>Page &amp;Header</source>
        <translation>Encabezado de &amp;página</translation>
    </message>
    <message>
        <source>&amp;Main Header</source>
        <translation>Encabezado p&amp;rincipal</translation>
    </message>
    <message>
        <source>Page &amp;Footer</source>
        <translation>Pie de pá&amp;gina</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>I&amp;mprimir</translation>
    </message>
    <message>
        <source>Margins (mm)</source>
        <translation>Márgenes (mm)</translation>
    </message>
    <message>
        <source>&amp;Left</source>
        <translation>&amp;Izquierdo</translation>
    </message>
    <message>
        <source>&amp;Right</source>
        <translation>&amp;Derecho</translation>
    </message>
    <message>
        <source>&amp;Top</source>
        <translation>&amp;Superior</translation>
    </message>
    <message>
        <source>&amp;Bottom</source>
        <translation>In&amp;ferior</translation>
    </message>
    <message>
        <source>Please enter an integer.</source>
        <translation>Introduzca un número entero.</translation>
    </message>
    <message>
        <source>Please enter an integer between 0 and 50.</source>
        <translation>Introduzca un número entero entre 0 y 50.</translation>
    </message>
    <message>
        <source>Fa&amp;vourites only</source>
        <translation>Solo fa&amp;voritos</translation>
    </message>
</context>
<context>
    <name>PrintJobs</name>
    <message>
        <source>The margins and headers leave no room for the parameter list on the first page. Make the margins smaller or switch a header off in Page Setup.</source>
        <translation>Los márgenes y encabezados no dejan sitio para la lista de parámetros en la primera página. Reduzca los márgenes o desactive un encabezado en Configurar página.</translation>
    </message>
    <message>
        <source>No printer is installed. Use Print... and choose to print to a PDF file.</source>
        <translation>No hay ninguna impresora instalada. Use Imprimir... y elija imprimir en un archivo PDF.</translation>
    </message>
    <message>
        <source>The printer could not be started.</source>
        <translation>No se pudo iniciar la impresora.</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimir</translation>
    </message>
    <message>
        <source>Print Preview</source>
        <translation>Vista preliminar</translation>
    </message>
</context>
<context>
    <name>korvane::CDriveControlPanel</name>
    <message>
        <source>START</source>
        <translation>MARCHA</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>PARO</translation>
    </message>
    <message>
        <source>RESET</source>
        <translation>REARME</translation>
    </message>
</context>
<context>
    <name>korvane::CTrendView</name>
    <message>
        <source>Start</source>
        <translation>Marcha</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Paro</translation>
    </message>
    <message>
        <source>Trip</source>
        <translation>Disparo</translation>
    </message>
    <message>
        <source>Time [s]</source>
        <translation>Tiempo [s]</translation>
    </message>
    <message>
        <source>% of full scale</source>
        <translation>% del fondo de escala</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pausa</translation>
    </message>
    <message>
        <source>Time window:</source>
        <translation>Ventana de tiempo:</translation>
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
        <translation>Exportar CSV...</translation>
    </message>
    <message>
        <source>Export Trend</source>
        <translation>Exportar tendencia</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>Archivos CSV (*.csv)</translation>
    </message>
</context>
<context>
    <name>korvane::CParamView</name>
    <message>
        <source>&amp;Default</source>
        <translation>&amp;Predeterminado</translation>
    </message>
    <message>
        <source>&amp;To Drive</source>
        <translation>&amp;Al variador</translation>
    </message>
    <message>
        <source>F&amp;rom Drive</source>
        <translation>&amp;Del variador</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copiar</translation>
    </message>
    <message>
        <source>&amp;Properties</source>
        <translation>P&amp;ropiedades</translation>
    </message>
    <message>
        <source>Add to F&amp;avourites</source>
        <translation>Añadir a &amp;favoritos</translation>
    </message>
    <message>
        <source>Remove from Fa&amp;vourites</source>
        <translation>&amp;Quitar de favoritos</translation>
    </message>
    <message>
        <source>No favourites for this drive type yet.

To add some, choose All Parameters or a group in the Groups menu,
select parameters, right-click them and choose &quot;Add to Favourites&quot;.</source>
        <translation>Todavía no hay favoritos para este tipo de variador.

Para añadir alguno, elija Todos los parámetros o un grupo en el menú Grupos,
seleccione los parámetros, haga clic con el botón derecho sobre ellos y elija «Añadir a favoritos».</translation>
    </message>
    <message>
        <source>Default values (%1 parameters)</source>
        <translation>Valores por defecto (%1 parámetros)</translation>
    </message>
    <message>
        <source>Values from the drive (%1 parameters)</source>
        <translation>Valores del variador (%1 parámetros)</translation>
    </message>
    <message>
        <source>Values (%1 parameters)</source>
        <translation>Valores (%1 parámetros)</translation>
    </message>
    <message>
        <source>Export Comparison</source>
        <translation>Exportar comparación</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>Archivos CSV (*.csv)</translation>
    </message>
    <message>
        <source>The comparison could not be written to %1.</source>
        <translation>No se pudo escribir la comparación en %1.</translation>
    </message>
    <message>
        <source>No parameter set is open. To begin:</source>
        <translation>No hay ningún conjunto de parámetros abierto. Para empezar:</translation>
    </message>
    <message>
        <source>Connect to a drive	%1</source>
        <translation>Conectar con un variador	%1</translation>
    </message>
    <message>
        <source>Open a parameter file	%1</source>
        <translation>Abrir un archivo de parámetros	%1</translation>
    </message>
    <message>
        <source>New parameter file	%1</source>
        <translation>Nuevo archivo de parámetros	%1</translation>
    </message>
</context>
<context>
    <name>korvane::CParamFrame</name>
    <message>
        <source>Filter by screen, name or value</source>
        <translation>Filtrar por pantalla, nombre o valor</translation>
    </message>
    <message>
        <source>Only differences</source>
        <translation>Solo diferencias</translation>
    </message>
    <message>
        <source>Show only the rows whose value differs from the drive&apos;s in the last comparison</source>
        <translation>Mostrar solo las filas cuyo valor difería del variador en la última comparación</translation>
    </message>
    <message>
        <source>Export Comparison...</source>
        <translation>Exportar comparación...</translation>
    </message>
    <message>
        <source>Save the rows of the comparison with the file&apos;s and the drive&apos;s values as CSV</source>
        <translation>Guardar las filas de la comparación con los valores del archivo y del variador como CSV</translation>
    </message>
</context>
<context>
    <name>korvane::CParamListModel</name>
    <message>
        <source>Drive: %1</source>
        <translation>Variador: %1</translation>
    </message>
</context>
<context>
    <name>korvane::CParamPropertiesDlg</name>
    <message>
        <source>Parameter Properties</source>
        <translation>Propiedades del parámetro</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nombre:</translation>
    </message>
    <message>
        <source>Screen:</source>
        <translation>Pantalla:</translation>
    </message>
    <message>
        <source>Access:</source>
        <translation>Acceso:</translation>
    </message>
    <message>
        <source>Default Value:</source>
        <translation>Valor predeterminado:</translation>
    </message>
    <message>
        <source>Current Value:</source>
        <translation>Valor actual:</translation>
    </message>
    <message>
        <source>Unit:</source>
        <translation>Unidad:</translation>
    </message>
    <message>
        <source>Range:</source>
        <translation>Rango:</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Descripción:</translation>
    </message>
</context>
<context>
    <name>korvane::CParamFindDlg</name>
    <message>
        <source>Find</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Fi&amp;nd what:</source>
        <translation>&amp;Buscar:</translation>
    </message>
    <message>
        <source>Match &amp;whole word only</source>
        <translation>Solo palabras &amp;completas</translation>
    </message>
    <message>
        <source>Match &amp;case</source>
        <translation>&amp;Mayúsculas/minúsculas</translation>
    </message>
    <message>
        <source>Select &amp;all</source>
        <translation>Seleccionar &amp;todo</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Dirección</translation>
    </message>
    <message>
        <source>&amp;Up</source>
        <translation>&amp;Arriba</translation>
    </message>
    <message>
        <source>&amp;Down</source>
        <translation>Aba&amp;jo</translation>
    </message>
    <message>
        <source>Search in</source>
        <translation>Buscar en</translation>
    </message>
    <message>
        <source>&amp;Screens</source>
        <translation>&amp;Pantallas</translation>
    </message>
    <message>
        <source>D&amp;escriptions</source>
        <translation>D&amp;escripciones</translation>
    </message>
    <message>
        <source>&amp;Values</source>
        <translation>&amp;Valores</translation>
    </message>
    <message>
        <source>Uni&amp;ts</source>
        <translation>&amp;Unidades</translation>
    </message>
    <message>
        <source>&amp;Modified</source>
        <translation>Mo&amp;dificados</translation>
    </message>
    <message>
        <source>&amp;Un-modified</source>
        <translation>&amp;No modificados</translation>
    </message>
    <message>
        <source>&amp;Find Next</source>
        <translation>Buscar &amp;siguiente</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>korvane::CDriveChooserDlg</name>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>korvane::CDifferentDriveDlg</name>
    <message>
        <source>Different X</source>
        <translation>X diferente</translation>
    </message>
    <message>
        <source>The X of the connected drive and the X of the drive for which the currently open parameter file was created are different. Korvane can do one of the following:</source>
        <translation>X del variador conectado y X del variador para el que se creó el archivo de parámetros abierto son diferentes. Korvane puede hacer una de estas cosas:</translation>
    </message>
    <message>
        <source>Convert the currently open parameter file so that is compatible with the connected drive.</source>
        <translation>Convertir el archivo de parámetros abierto para que sea compatible con el variador conectado.</translation>
    </message>
    <message>
        <source>Create a new file to support the connected drive.</source>
        <translation>Crear un archivo nuevo para el variador conectado.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>korvane::CDriveInfoDlg</name>
    <message>
        <source>Drive Information</source>
        <translation>Información del variador</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Drive Type</source>
        <translation>Tipo de variador</translation>
    </message>
    <message>
        <source>Model Size</source>
        <translation>Tamaño del modelo</translation>
    </message>
    <message>
        <source>Software Version</source>
        <translation>Versión de software</translation>
    </message>
    <message>
        <source>Drive &amp;Name</source>
        <translation>&amp;Nombre del variador</translation>
    </message>
    <message>
        <source>&amp;Serial Number</source>
        <translation>Número de &amp;serie</translation>
    </message>
    <message>
        <source>&amp;Location</source>
        <translation>&amp;Ubicación</translation>
    </message>
    <message>
        <source>Motor</source>
        <translation>Motor</translation>
    </message>
    <message>
        <source>M&amp;anufacturer</source>
        <translation>F&amp;abricante</translation>
    </message>
    <message>
        <source>M&amp;odel</source>
        <translation>M&amp;odelo</translation>
    </message>
    <message>
        <source>&amp;Wiring</source>
        <translation>&amp;Conexión</translation>
    </message>
    <message>
        <source>&amp;Comments</source>
        <translation>Co&amp;mentarios</translation>
    </message>
</context>
<context>
    <name>korvane::CNoEdsAdvancedDlg</name>
    <message>
        <source>No EDS for Drive</source>
        <translation>Sin EDS para el variador</translation>
    </message>
    <message>
        <source>Use &amp;Software Version</source>
        <translation>Usar versión de &amp;software</translation>
    </message>
    <message>
        <source>Use &amp;Model Size</source>
        <translation>Usar tamaño de &amp;modelo</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Korvane can ignore the fact that it lacks EDS support for the drive you are trying to connect to by pretending that the drive is of another kind (specified below).</source>
        <translation>Korvane puede pasar por alto que le falta la EDS del variador al que intenta conectarse, tratándolo como si fuera de otro tipo (indicado abajo).</translation>
    </message>
    <message>
        <source>Please be warned however that you may very well notice incorrect behaviour while communicating with the drive, this is due to differences in EDS information for parameters on different drives.</source>
        <translation>Tenga en cuenta, sin embargo, que la comunicación con el variador puede comportarse de forma incorrecta, ya que la información EDS de los parámetros difiere entre variadores.</translation>
    </message>
</context>
<context>
    <name>korvane::CNoEdsDlg</name>
    <message>
        <source>No EDS for Drive</source>
        <translation>Sin EDS para el variador</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>&amp;Advanced &gt;&gt;</source>
        <translation>&amp;Avanzado &gt;&gt;</translation>
    </message>
    <message>
        <source>Korvane has failed to find a supporting electronic data sheet for the drive you are trying to connect to.</source>
        <translation>Korvane no ha encontrado ninguna hoja de datos electrónica compatible con el variador al que intenta conectarse.</translation>
    </message>
    <message>
        <source>Please download and install the latest Korvane electronic data sheet files distribution:</source>
        <translation>Descargue e instale la última distribución de hojas de datos electrónicas de Korvane:</translation>
    </message>
</context>
<context>
    <name>korvane::CQtDocPrompts</name>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 ya existe.
¿Desea reemplazarlo?</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Sí</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>Enter no more than %1 characters.</source>
        <translation>Introduzca como máximo %1 caracteres.</translation>
    </message>
</context>
<context>
    <name>korvane::CEdsPropertiesDlg</name>
    <message>
        <source>EDS Properties</source>
        <translation>Propiedades de EDS</translation>
    </message>
    <message>
        <source>Drive Type:</source>
        <translation>Tipo de variador:</translation>
    </message>
    <message>
        <source>Software Version:</source>
        <translation>Versión de software:</translation>
    </message>
    <message>
        <source>EDS Version:</source>
        <translation>Versión de EDS:</translation>
    </message>
    <message>
        <source>Creation Date:</source>
        <translation>Fecha de creación:</translation>
    </message>
    <message>
        <source>Parameter Count:</source>
        <translation>Número de parámetros:</translation>
    </message>
    <message>
        <source>Models</source>
        <translation>Modelos</translation>
    </message>
    <message>
        <source>Languages</source>
        <translation>Idiomas</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
</context>
<context>
    <name>korvane::CEdsMaintDlg</name>
    <message>
        <source>Electronic data sheet maintenance</source>
        <translation>Mantenimiento de hojas de datos electrónicas</translation>
    </message>
    <message>
        <source>For a complete update, please download and install the latest Korvane electronic data sheet files distribution:</source>
        <translation>Para una actualización completa, descargue e instale la última distribución de hojas de datos electrónicas de Korvane:</translation>
    </message>
    <message>
        <source>&amp;Properties</source>
        <translation>&amp;Propiedades</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Supported Drives</source>
        <translation>Variadores compatibles</translation>
    </message>
    <message>
        <source>&amp;Add Files</source>
        <translation>&amp;Añadir archivos</translation>
    </message>
    <message>
        <source>Create &amp;Report</source>
        <translation>Crear &amp;informe</translation>
    </message>
    <message>
        <source>&amp;Check All</source>
        <translation>&amp;Comprobar todo</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>korvane::CConversionReportDlg</name>
    <message>
        <source>Parameter</source>
        <translation>Parámetro</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Acción</translation>
    </message>
    <message>
        <source>Detail</source>
        <translation>Detalle</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Antes</translation>
    </message>
    <message>
        <source>After</source>
        <translation>Después</translation>
    </message>
    <message>
        <source>carried</source>
        <translation>transferido</translation>
    </message>
    <message>
        <source>carried raw</source>
        <translation>transferido sin escalar</translation>
    </message>
    <message>
        <source>clamped</source>
        <translation>limitado</translation>
    </message>
    <message>
        <source>special value</source>
        <translation>valor especial</translation>
    </message>
    <message>
        <source>enumeration</source>
        <translation>enumeración</translation>
    </message>
    <message>
        <source>default</source>
        <translation>valor predeterminado</translation>
    </message>
    <message>
        <source>dropped</source>
        <translation>descartado</translation>
    </message>
    <message>
        <source>rounded</source>
        <translation>redondeado</translation>
    </message>
    <message>
        <source>register value, the scaling and unit differ</source>
        <translation>valor de registro; la escala y la unidad difieren</translation>
    </message>
    <message>
        <source>to the maximum</source>
        <translation>al máximo</translation>
    </message>
    <message>
        <source>to the minimum</source>
        <translation>al mínimo</translation>
    </message>
    <message>
        <source>same text, another number</source>
        <translation>mismo texto, otro número</translation>
    </message>
    <message>
        <source>same number, text unknown</source>
        <translation>mismo número, texto desconocido</translation>
    </message>
    <message>
        <source>not in the source</source>
        <translation>no está en el origen</translation>
    </message>
    <message>
        <source>constant or write-only</source>
        <translation>constante o de solo escritura</translation>
    </message>
    <message>
        <source>a system parameter of the source</source>
        <translation>un parámetro de sistema del origen</translation>
    </message>
    <message>
        <source>hidden or system: not taken from a file</source>
        <translation>oculto o de sistema: no se toma de un archivo</translation>
    </message>
    <message>
        <source>neither the text nor the number exists</source>
        <translation>no existe ni el texto ni el número</translation>
    </message>
    <message>
        <source>unknown to the destination</source>
        <translation>desconocido en el destino</translation>
    </message>
    <message>
        <source>Conversion Report</source>
        <translation>Informe de conversión</translation>
    </message>
    <message>
        <source>What the conversion did with each parameter of the two data sheets:</source>
        <translation>Lo que la conversión hizo con cada parámetro de las dos hojas de datos:</translation>
    </message>
    <message>
        <source>Changed only</source>
        <translation>Solo cambios</translation>
    </message>
    <message>
        <source>Don&apos;t show this report after a conversion</source>
        <translation>No mostrar este informe después de una conversión</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>&amp;Save...</source>
        <translation>&amp;Guardar...</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>Archivos de texto (*.txt)</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>Archivos CSV (*.csv)</translation>
    </message>
    <message>
        <source>Save Conversion Report</source>
        <translation>Guardar informe de conversión</translation>
    </message>
    <message>
        <source>The report could not be written to %1.</source>
        <translation>No se pudo escribir el informe en %1.</translation>
    </message>
    <message>
        <source>Nothing has been written to the drive yet. Write the converted values to the drive?</source>
        <translation>Todavía no se ha escrito nada en el variador. ¿Escribir los valores convertidos en el variador?</translation>
    </message>
    <message>
        <source>&amp;Write to Drive</source>
        <translation>&amp;Escribir en el variador</translation>
    </message>
    <message>
        <source>&amp;Don&apos;t Write</source>
        <translation>&amp;No escribir</translation>
    </message>
</context>
<context>
    <name>korvane::CStatusFrame</name>
    <message>
        <source>Press F5 (Window &gt; Connect) to connect to a drive.</source>
        <translation>Pulse F5 (Ventana &gt; Conectar) para conectarse a un variador.</translation>
    </message>
</context>
<context>
    <name>korvane::CWriteHistoryModel</name>
    <message>
        <source>Incomplete: %1 writes not recorded since %2 (%3)</source>
        <translation>Incompleto: %1 escrituras no registradas desde %2 (%3)</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>desconocido</translation>
    </message>
    <message>
        <source>type %1, model %2, version %3</source>
        <translation>tipo %1, modelo %2, versión %3</translation>
    </message>
    <message>
        <source>Stored</source>
        <translation>Guardado</translation>
    </message>
    <message>
        <source>Not stored: %1</source>
        <translation>No guardado: %1</translation>
    </message>
    <message>
        <source>No store asked</source>
        <translation>Sin petición de guardado</translation>
    </message>
    <message>
        <source>Time (UTC)</source>
        <translation>Hora (UTC)</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Enlace</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Variador</translation>
    </message>
    <message>
        <source>Parameter</source>
        <translation>Parámetro</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Antes</translation>
    </message>
    <message>
        <source>Written</source>
        <translation>Escrito</translation>
    </message>
    <message>
        <source>Stored in the drive</source>
        <translation>Guardado en el variador</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Archivo</translation>
    </message>
</context>
<context>
    <name>korvane::CWriteHistoryWnd</name>
    <message>
        <source>Write History</source>
        <translation>Historial de escritura</translation>
    </message>
    <message>
        <source>link, address or drive type</source>
        <translation>enlace, dirección o tipo de variador</translation>
    </message>
    <message>
        <source>system name</source>
        <translation>nombre de sistema</translation>
    </message>
    <message>
        <source>&amp;Drive:</source>
        <translation>&amp;Variador:</translation>
    </message>
    <message>
        <source>&amp;Parameter:</source>
        <translation>&amp;Parámetro:</translation>
    </message>
    <message>
        <source>&amp;Export CSV...</source>
        <translation>&amp;Exportar CSV...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>There is no folder for the write history (HOME is not set).</source>
        <translation>No hay carpeta para el historial de escritura (HOME no está definido).</translation>
    </message>
    <message>
        <source>The write history cannot be read: %1</source>
        <translation>No se puede leer el historial de escritura: %1</translation>
    </message>
    <message>
        <source>Writes shown: %1</source>
        <translation>Escrituras mostradas: %1</translation>
    </message>
    <message>
        <source>the history is incomplete: %1 span(s) not recorded</source>
        <translation>el historial está incompleto: %1 intervalo(s) sin registrar</translation>
    </message>
    <message>
        <source>%1 line(s) could not be read</source>
        <translation>no se pudo leer %1 línea(s)</translation>
    </message>
    <message>
        <source>Export CSV</source>
        <translation>Exportar CSV</translation>
    </message>
    <message>
        <source>%1 could not be written: %2</source>
        <translation>No se pudo escribir %1: %2</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>Archivos CSV (*.csv)</translation>
    </message>
</context>
</TS>
