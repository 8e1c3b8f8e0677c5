// The Editor tab without a document: new, open, import and the recent skins.
import { useTranslation } from 'react-i18next';

import { Icon } from '../../components/Icon';
import { timeSinceOpened, type ShownRecentSkin } from './recent';
import { SkinImage } from './SkinImages';
import { modelOf, type SkinLibraryEntry } from './types';

export function StartScreen({
  recent,
  importing,
  onNew,
  onOpenLibrary,
  onImport,
  onOpenRecent,
}: {
  recent: ShownRecentSkin[];
  importing: boolean;
  onNew: () => void;
  onOpenLibrary: () => void;
  onImport: () => void;
  onOpenRecent: (entry: SkinLibraryEntry) => void;
}) {
  const { t } = useTranslation();
  const cards: Array<{ key: string; icon: 'plus' | 'folderOpen' | 'upload'; title: string; desc: string; onClick: () => void; disabled?: boolean }> = [
    { key: 'new', icon: 'plus', title: t('skins.editor.landing.newSkin'), desc: t('skins.editor.landing.newSkinDesc'), onClick: onNew },
    { key: 'open', icon: 'folderOpen', title: t('skins.editor.landing.openLibrary'), desc: t('skins.editor.landing.openLibraryDesc'), onClick: onOpenLibrary },
    { key: 'import', icon: 'upload', title: t('skins.editor.landing.importFile'), desc: t('skins.editor.landing.importFileDesc'), onClick: onImport, disabled: importing },
  ];
  return (
    <div className="skins-start">
      <div className="skins-start__head">
        <h2>{t('skins.editor.landing.title')}</h2>
        <p>{t('skins.editor.landing.subtitle')}</p>
      </div>
      <div className="skins-start__cards">
        {cards.map((card) => (
          <button key={card.key} type="button" className="skins-start__card" disabled={card.disabled} onClick={card.onClick}>
            <span className="skins-start__icon">
              <Icon name={card.icon} size={22} />
            </span>
            <span className="skins-start__title">{card.title}</span>
            <span className="skins-start__desc">{card.desc}</span>
          </button>
        ))}
      </div>
      <div className="skins-start__recent">
        <h3>{t('skins.editor.landing.recent')}</h3>
        {recent.length === 0 ? (
          <p className="skins-start__none">{t('skins.editor.landing.noRecent')}</p>
        ) : (
          <div className="skins-start__list">
            {recent.map(({ recent: item, entry }) => (
              <button key={entry.id} type="button" className="skins-start__item" onClick={() => onOpenRecent(entry)}>
                <SkinImage path={entry.path} className="skins-start__image" />
                <span className="skins-start__name" dir="auto">
                  {entry.name}
                </span>
                <span className="skins-start__when">{timeSinceOpened(item.openedAt, t)}</span>
                <span className="skin-badge">{t(modelOf(entry) === 'slim' ? 'skins.viewer.modelSlimShort' : 'skins.viewer.modelClassicShort')}</span>
              </button>
            ))}
          </div>
        )}
      </div>
    </div>
  );
}
