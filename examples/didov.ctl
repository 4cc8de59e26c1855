; Controller definition of the example job.
; A keyword starts in column 1; lines that match no keyword, like these, are ignored.
NAME(MAX20)= DIDOV-M
; Text replaced in every NC line before it is read (here: a mode code is dropped).
REPLACE "G05.1Q1" ""
; Numbers without a decimal point are in 1/1000 mm; NORMAL reads "10" as 10 mm.
UNIT= 1/1000
DECIMAL POINT= NORMAL
INITIAL PLANE= XY
RETURN LEVEL= INITIAL
; Tool offsets with geometry and wear, for D and H apart.
TOOL OFFSET MEMORY= C
G00MODE= LINE
; Blocks starting with "/1" are skipped.
OPTIONAL BLOCK SKIP= 1
; An impossible radius offset stops the run and is listed.
CHECK RADIUS OFFSET= STOP+LIST
; The start-of-record character that opens and closes the program.
EOR= %
; What the control has stored: tool offsets (geometry, wear), the work offset G54 and the
; first reference point. The program writes changed offsets back into these lines.
MEMORY D01= 5.000000,0.000000
MEMORY D02= 6.000000,0.000000
MEMORY H01= 150.000000,0.000000
MEMORY G54= (0.000000,0.000000,0.000000)
MEMORY REF-PT1= (0.0,0.0,400.0)
