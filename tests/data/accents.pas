unit Accents;

{ Unité de démonstration : chaînes accentuées, « guillemets » et symboles € œ Œ š  Ÿ. }

interface

const
  Titre = 'Événements de l''année';
  Prix = '12,50 € — remise à 5 %';

function Majuscule(C: Char): Char;

implementation

function Majuscule(C: Char): Char;
begin
  case C of
    'a'..'z': Result := Chr(Ord(C) - 32);
    'à', 'â', 'ç', 'é', 'è', 'ê', 'ë', 'î', 'ï', 'ô', 'ù', 'û', 'ü':
      Result := Chr(Ord(C) - 32);
  else
    Result := C;
  end;
end;

{ Octets hauts : €‚ƒ„…†‡ˆ‰Š‹Œ‘’“”•–—˜™š›œŸ ¡¢£¤¥¦§¨©ª«¬­®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏĞÑÒÓÔÕÖ×ØÙÚÛÜİŞßàáâãäåæçèéêëìíîïğñòóôõö÷øùúûüışÿ }

end.
