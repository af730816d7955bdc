#The program modules this one uses; the layer check holds the list to its includes.
zc_program_module(render USES ansi graphics images run sauce shell textscreen view xms)
