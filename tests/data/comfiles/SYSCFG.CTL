// Avaible Definations :
// POLLDELAY        = milliseconds
// READDELAY        = milliseconds
// CLEARDELAY       = milliseconds
// BUFFER           = [ LINEAR or CIRCULAR ]
// TRANSACTIONMODE  = [ LABEL or RECEIPT or BOTH ]
// TRANSACTIONTYPE  = [ SALES or STOCK or BOTH ]
// TRANSACTION      = [ ON or OFF ]
// DEFAULTFONTCTL   = [ 0 or 1 or 2 or 3 or 4 ]
// DEFAULTFONT      = font character
// DEFAULTSTRIP     = [ YES or NO ]
// DEFAULTJUSTCTL   = [ LEFT or RIGHT or CENTRAL or DATA ]
// RANGECHECK       = [ SILENT or ERROR or WARNING ]
// UNUSEDFIELD      = [ SILENT or ERROR or WARNING ]
//
Halt ScreenandFile Line TestOFF box
POLLDELAY        = 1000
DEFAULTFONTCTL   = 1
DEFAULTFONT      = 1
DEFAULTSTRIP     = NO 
DEFAULTJUSTCTL   = LEFT
RANGECHECK       = ERROR
UNUSEDFIELD      = WARNING
