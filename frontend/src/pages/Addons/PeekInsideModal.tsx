// The "Peek Inside" window of one pack. Until the pack preview lands, it says so, the way a page
// that is not built yet does.
import { useTranslation } from 'react-i18next';

import { EmptyState } from '../../components/EmptyState';
import { Modal } from '../../components/Modal';
import { stripFormatting } from '../../lib/minecraftText';

export interface PeekInsideModalProps {
  addonName: string;
  addonPath: string;
  packType: string;
  onClose: () => void;
}

export function PeekInsideModal({ addonName, onClose }: PeekInsideModalProps) {
  const { t } = useTranslation();
  return (
    <Modal
      title={`${t('common.peekInside')} · ${stripFormatting(addonName)}`}
      onClose={onClose}
      actions={
        <button type="button" className="btn btn--secondary" onClick={onClose}>
          {t('common.close')}
        </button>
      }
    >
      <EmptyState type="search" title={t('page.notBuiltTitle', { page: t('common.peekInside') })} description={t('page.notBuiltDesc')} />
    </Modal>
  );
}
